#include "driver/startup.h"

int main(int argc, char** argv) {
    return norva::Run(argc, argv);
}
