#pragma once

#include <cstdio>

namespace veldrim {

// What the run asks of the terminal (a POSIX terminal, or a Windows console),
// kept here so that no other file of the program asks which system it runs on
// for it.

// Reads one key from in and returns it as getc does (EOF at the end of input or
// on an error). When in is a terminal, the key ends the read at once, with no
// Enter and no echo: on POSIX the terminal is put in non-canonical mode without
// echo for the read; on Windows the console is read without line input and
// without echo. A key already typed ahead, or a character left pending in the
// stream, is taken first, as getc would. The terminal's mode is put back on every
// way out: the key, the end of input, an error, and a signal that ends or stops
// the program (Ctrl-C, Ctrl-\, a hang-up, a termination, Ctrl-Z: on POSIX the
// mode is put back, the signal takes the disposition it had before, and a stopped
// program that is continued waits for its key again in the same mode; on Windows
// a console control event puts the mode back before the next handler takes it).
// When in is no terminal, this is getc(in).
int readAnyKey(std::FILE* in);

// Whether text written to out and to err may stand on one line of one screen or
// file: false only when both have descriptors and it is known that they go to
// different places (on POSIX, different files, pipes or devices; on Windows,
// exactly one of the two is a console, the two are of different kinds, or they
// are two different files on disk). A message on err that follows a prompt on
// out starts with a line end only when this is true.
bool mayShareALine(std::FILE* out, std::FILE* err);

}  // namespace veldrim
