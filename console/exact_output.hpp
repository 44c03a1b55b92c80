#pragma once

namespace veldrim {

// Makes standard output and standard error write every byte as given. On Windows
// the C library's streams start in text mode, which writes each "\n" as "\r\n";
// in binary mode the program's bytes are the same as on every other system, and a
// console still starts a new line at each "\n". Standard input keeps its text
// mode there: a console's Enter key sends "\r\n", which text mode reads as the
// single line end a terminal gives, so that the exit prompt waits for a key as it
// does elsewhere, and Ctrl-Z still ends the input. Elsewhere this does nothing.
void useExactOutput();

}  // namespace veldrim
