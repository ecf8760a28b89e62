#include <cstdio>

int main(int, char**) {
    std::printf("[WIN] DPI awareness: default (not elevated)\n");
    return 0;
}
