#pragma once
// The export table of a shared library as the dynamic linker sees it: the
// names of the functions and objects its .dynsym defines with global or weak
// binding, read from the ELF file itself.

#include <string>
#include <vector>

// Sorted names; on a file that is not a 64-bit ELF shared object, an empty
// list and a reason in error.
std::vector<std::string> DynamicExports(const std::string& path, std::string& error);
