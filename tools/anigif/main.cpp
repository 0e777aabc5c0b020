// PLACEHOLDER: the anigif command-line tool.
#include <cstdio>
int main() {
  std::puts("anigif: commands arrive with the decoding issue");
  return 0;
}
