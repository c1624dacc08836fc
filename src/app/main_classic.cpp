/*
 * Runs the whole program as the Classic edition, exiting with RunTisk's code.
 */
#include "app/app.h"

int main(int argc, char** argv) {
    return tisk::RunTisk(argc, argv, tisk::Edition::Classic);
}
