/*
 * Passes the arguments after the program's name to translate, whose result becomes the exit
 * status.
 */
#include <iostream>

#include "translate/translate.h"

int main(int argc, char** argv) {
  return host::translate({argv + 1, argv + argc}, std::cout, std::cerr);
}
