#include <cstdio>

int main()
{
    std::puts("halvornd 0.1.0");
    return 0;
}
