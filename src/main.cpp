/*
 * Hands the command line to run and adds nothing else.
 */
#include "shell/run.h"

int main(int argc, char** argv)
{
    run(argc, argv);
}
