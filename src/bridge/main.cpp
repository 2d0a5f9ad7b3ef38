#include <cstdio>

int main()
{
    std::puts("halvorn-bridge 0.1.0");
    return 0;
}
