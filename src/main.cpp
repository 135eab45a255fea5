// vord: the program, started in a terminal.
int main() { return 0; }
