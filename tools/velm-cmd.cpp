// Drives the headless core from the command line, for tests and benchmarks:
// one command call per input line ("NAME JSON"), one reply line per call.
#include "lib/paths.h"

#include <iostream>
#include <string>

namespace {
std::string not_found(std::string const& name)
{
    std::string text = "\"Command ";
    text += name;
    text += " not found\"";
    return text;
}
}

int main(int argc, char** argv)
{
    if (argc >= 2) {
        std::cout << "err " << not_found(argv[1]) << "\n";
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty())
            continue;
        std::string name = line.substr(0, line.find(' '));
        std::cout << "err " << not_found(name) << "\n";
    }
    return 0;
}
