// Program entry (filled in by the start-up).
int main() { return 0; }
