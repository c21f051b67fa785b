#include <cstdio>

int main() {
    std::puts("tolmir " TOLMIR_VERSION);
    return 0;
}
