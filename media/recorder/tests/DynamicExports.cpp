/*
 * Lists what a shared object exports by parsing the file, without loading it. DynamicExports reads
 * the whole file into memory, checks the ELF header, walks the section table to the dynamic
 * symbols and takes their names from the linked string table, with ReadAt guarding each structure
 * it copies. A failure returns an empty list and sets error; success leaves error as the caller
 * passed it.
 */
#include "DynamicExports.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Copies a T out of the file, or returns false when it does not fit whole. Testing the offset
// first keeps the subtraction from wrapping, and memcpy copes with unaligned offsets.
template <typename T>
bool ReadAt(const std::vector<char>& file, std::size_t offset, T& out)
{
    if (offset > file.size() || file.size() - offset < sizeof(T))
        return false;
    std::memcpy(&out, file.data() + offset, sizeof(T));
    return true;
}

} // namespace

std::vector<std::string> DynamicExports(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return {};
    }
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Elf64_Ehdr header {};
    if (!ReadAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_type != ET_DYN) {
        error = path + " is not a 64-bit ELF shared object";
        return {};
    }
    std::vector<std::string> names;
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section {};
        if (!ReadAt(file, header.e_shoff + std::size_t(i) * header.e_shentsize, section)) {
            error = "section table cut short";
            return {};
        }
        if (section.sh_type != SHT_DYNSYM)
            continue;
        // A symbol table's sh_link is the index of the section that holds its names.
        Elf64_Shdr strings {};
        if (!ReadAt(file, header.e_shoff + std::size_t(section.sh_link) * header.e_shentsize, strings)) {
            error = "symbol names missing";
            return {};
        }
        for (std::size_t at = section.sh_offset; at + sizeof(Elf64_Sym) <= section.sh_offset + section.sh_size;
             at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol {};
            if (!ReadAt(file, at, symbol)) {
                error = "symbol table cut short";
                return {};
            }
            const int binding = ELF64_ST_BIND(symbol.st_info);
            const int type = ELF64_ST_TYPE(symbol.st_info);
            // Undefined symbols are imports, and local ones cannot be bound from other libraries.
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)
                || (type != STT_FUNC && type != STT_OBJECT))
                continue;
            const std::size_t name = strings.sh_offset + symbol.st_name;
            if (name >= file.size()) {
                error = "symbol name outside the file";
                return {};
            }
            // A name with no terminator ends at the end of the file.
            names.emplace_back(file.data() + name, strnlen(file.data() + name, file.size() - name));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}
