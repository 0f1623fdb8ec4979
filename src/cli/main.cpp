#include <iostream>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::cerr << "usage: orrindale-cli COMMAND ...\n";
    return 2;
}
