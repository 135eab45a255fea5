// vord-window: the program in a desktop window.
int main() { return 0; }
