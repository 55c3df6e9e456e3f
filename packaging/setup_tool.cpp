// The file work of SANVEL's Windows installer (packaging/windows-setup.nsi),
// which NSIS does badly: it reads text through the ANSI code page, so a
// firebird.conf with a UTF-8 or a byte order mark would not come back
// byte for byte. Built for Windows into the installer, and for Linux to
// be tested against the firebird.conf cases that install.sh follows too
// (tests/release/udfaccess_cases.txt).
//
//   sanvel-setup-tool allow-udf FIREBIRD.CONF NEW-FILE
//       writes NEW-FILE: FIREBIRD.CONF with the UDF folder allowed. Each
//       UdfAccess setting (not a comment): a Restrict list without UDF gets
//       ";UDF" after its last folder, Full stays (it allows every folder),
//       None or any other value becomes "Restrict UDF"; with no setting,
//       "UdfAccess = Restrict UDF" is added at the end. Every other byte
//       stays. Exit code 0: written; 10: every setting allows UDF already;
//       11: Full, left alone (no NEW-FILE for either); 1: an error.
//   sanvel-setup-tool sum FILE
//       prints "SIZE:HASH" (FNV-1a, 64 bits, in hex): whether a file is
//       still the one that was installed. Exit code 1 when it cannot be read.
//   sanvel-setup-tool machine FILE
//       prints the architecture a PE file's header names: x86, x64, arm64 or
//       "machine N". Exit code 1 when it is no PE file.
#include <cstdint>
#include <cstdio>
#include <string>

#ifdef _WIN32
#define PATH_CHAR wchar_t
#define OPEN(path, mode) _wfopen(path, L##mode)
#else
#define PATH_CHAR char
#define OPEN(path, mode) std::fopen(path, mode)
#endif

namespace {

bool readFile(const PATH_CHAR* path, std::string& bytes) {
    std::FILE* file = OPEN(path, "rb");
    if (file == nullptr) return false;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    const bool good = std::ferror(file) == 0;
    std::fclose(file);
    return good;
}

bool writeFile(const PATH_CHAR* path, const std::string& bytes) {
    std::FILE* file = OPEN(path, "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && blank(text[first])) ++first;
    while (last > first && blank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

bool sameWord(const std::string& text, const char* word) {
    std::size_t i = 0;
    for (; word[i] != 0; ++i) {
        if (i >= text.size()) return false;
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return i == text.size();
}

bool listHasUdf(const std::string& list) {
    std::size_t start = 0;
    while (true) {
        const std::size_t end = list.find(';', start);
        if (trimmed(list.substr(start, end == std::string::npos ? std::string::npos : end - start)) == "UDF")
            return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

unsigned little(const std::string& bytes, std::size_t at, int count) {
    unsigned value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The architecture of a PE file ("" when it is none), from its header.
std::string peMachine(const std::string& bytes) {
    if (bytes.size() < 0x40 || bytes.compare(0, 2, "MZ") != 0) return "";
    const std::size_t header = little(bytes, 0x3C, 4);
    if (header > bytes.size() || bytes.size() - header < 6 || bytes.compare(header, 4, std::string("PE\0\0", 4)) != 0)
        return "";
    switch (const unsigned machine = little(bytes, header + 4, 2)) {
        case 0x014C: return "x86";
        case 0x8664: return "x64";
        case 0xAA64: return "arm64";
        default: return "machine " + std::to_string(machine);
    }
}

enum class Outcome { Changed, Allowed, Full };

struct Edit {
    std::string text;
    int settings = 0, changes = 0, full = 0;
};

// One line without its line end; a UdfAccess setting gets UDF allowed.
std::string allowedLine(const std::string& line, Edit& edit) {
    std::size_t at = 0;
    while (at < line.size() && blank(line[at])) ++at;
    static const char name[] = "udfaccess";
    for (std::size_t i = 0; name[i] != 0; ++i, ++at) {
        if (at >= line.size()) return line;
        char c = line[at];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != name[i]) return line;
    }
    while (at < line.size() && blank(line[at])) ++at;
    if (at >= line.size() || line[at] != '=') return line;
    ++edit.settings;
    const std::string head = line.substr(0, at + 1);
    std::string rest = line.substr(at + 1), comment;
    const std::size_t hash = rest.find('#');
    if (hash != std::string::npos) {
        comment = rest.substr(hash);
        rest.resize(hash);
    }
    const std::string value = trimmed(rest);
    std::size_t leadLength = 0;
    while (leadLength < rest.size() && blank(rest[leadLength])) ++leadLength;
    const std::string lead = rest.substr(0, leadLength);
    const std::string trail = rest.substr(leadLength + value.size());
    if (sameWord(value, "full")) {
        ++edit.full;
        return line;
    }
    std::size_t wordEnd = 0;
    while (wordEnd < value.size() && !blank(value[wordEnd])) ++wordEnd;
    if (sameWord(value.substr(0, wordEnd), "restrict")) {
        const std::string list = trimmed(value.substr(wordEnd));
        if (listHasUdf(list)) return line;
        ++edit.changes;
        return head + lead + value + (list.empty() ? " UDF" : ";UDF") + trail + comment;
    }
    ++edit.changes;
    return head + (lead.empty() ? " " : lead) + "Restrict UDF" + trail + comment;
}

}  // namespace

// The whole file with UDF allowed, and what was done.
Outcome allowUdf(const std::string& conf, std::string& result) {
    Edit edit;
    std::string eol = "\n";
    std::size_t start = 0;
    bool first = true;
    while (start < conf.size()) {
        std::size_t end = conf.find('\n', start);
        const bool ended = end != std::string::npos;
        if (!ended) end = conf.size();
        std::string line = conf.substr(start, end - start), prefix, cr;
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            prefix = line.substr(0, 3);
            line.erase(0, 3);
        }
        if (!line.empty() && line.back() == '\r') {
            cr = "\r";
            line.pop_back();
        }
        if (first) eol = cr + "\n";
        first = false;
        edit.text += prefix + allowedLine(line, edit) + cr + (ended ? "\n" : "");
        start = end + 1;
    }
    if (edit.settings == 0) {
        if (!conf.empty() && conf.back() != '\n') edit.text += eol;
        edit.text += "UdfAccess = Restrict UDF" + eol;
        ++edit.changes;
    }
    result = edit.text;
    return edit.changes > 0 ? Outcome::Changed : edit.full > 0 ? Outcome::Full : Outcome::Allowed;
}

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
#define COMMAND_IS(name) (command == L##name)
#else
int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
#define COMMAND_IS(name) (command == name)
#endif
    if (COMMAND_IS("allow-udf") && argc == 4) {
        std::string conf, result;
        if (!readFile(argv[2], conf)) {
            std::puts("cannot read firebird.conf");
            return 1;
        }
        switch (allowUdf(conf, result)) {
            case Outcome::Allowed: std::puts("allowed"); return 10;
            case Outcome::Full: std::puts("full"); return 11;
            case Outcome::Changed: break;
        }
        if (!writeFile(argv[3], result)) {
            std::puts("cannot write the new firebird.conf");
            return 1;
        }
        std::puts("changed");
        return 0;
    }
    if (COMMAND_IS("sum") && argc == 3) {
        std::string bytes;
        if (!readFile(argv[2], bytes)) {
            std::puts("cannot read");
            return 1;
        }
        std::uint64_t hash = 14695981039346656037ull;
        for (const unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
        std::printf("%llu:%016llx\n", static_cast<unsigned long long>(bytes.size()),
                    static_cast<unsigned long long>(hash));
        return 0;
    }
    if (COMMAND_IS("machine") && argc == 3) {
        std::string bytes;
        const std::string machine = readFile(argv[2], bytes) ? peMachine(bytes) : "";
        if (machine.empty()) return 1;
        std::puts(machine.c_str());
        return 0;
    }
    std::puts("usage: sanvel-setup-tool allow-udf FIREBIRD.CONF NEW-FILE | sum FILE | machine FILE");
    return 2;
}
