#include <cstdio>

int main() {
    std::puts("tibbystar: the runtime is not wired yet");
    return 0;
}
