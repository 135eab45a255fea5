// vord-batch: many designs at once, JSON Lines out.
int main() { return 0; }
