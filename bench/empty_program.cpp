// The floor against which the program's start-up is measured: a C++ program that
// does nothing, built by the same compiler and linked the same way.
int main() { return 0; }
