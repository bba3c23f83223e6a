#include <cstdio>
int main() { std::puts("emberwild: nothing to run yet"); return 0; }
