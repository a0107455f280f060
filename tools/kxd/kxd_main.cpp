// dovorez-kxd: check, dump, pack and unpack DO Vorez question files.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "base/env.h"
#include "tools/kxd/kxd.h"

using namespace dovorez;

namespace {

const char kUsage[] =
    "usage:\n"
    "  dovorez-kxd check FILE.kxd      will the saver use it, and how many records\n"
    "  dovorez-kxd dump FILE.kxd       index<TAB>question<TAB>answer, as the saver shows them\n"
    "  dovorez-kxd pack [options] IN OUT.kxd\n"
    "        IN: TSV or CSV (UTF-8 with or without BOM, or Shift_JIS), Anki's plain-text export "
    "too\n"
    "        --question-column N  --answer-column N  (1-based; default 1 and 2)\n"
    "        --csv | --tsv        the format, when neither Anki's header nor the name says\n"
    "        --strict             write nothing if any record is left out\n"
    "  dovorez-kxd unpack FILE.kxd     UTF-8 TSV that pack reads back to the same bytes\n";

int Usage(const std::string& why) {
  std::cerr << "dovorez-kxd: " << why << "\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("no command");
  const std::string cmd = argv[1];
  Env& env = DefaultEnv();
  if (cmd == "check" || cmd == "dump" || cmd == "unpack") {
    if (argc != 3) return Usage(cmd + " takes one file");
    const std::string path = argv[2];
    Result<std::string> contents = env.ReadFile(path);
    if (cmd == "check") {
      kxd::Report r = kxd::Check(path, contents);
      for (const auto& l : r.lines) std::cout << l << "\n";
      return r.saverUsesFile ? 0 : 1;
    }
    if (cmd == "dump") {
      std::string out;
      kxd::Report r = kxd::Dump(path, contents, out);
      if (!r.saverUsesFile)
        for (const auto& l : r.lines) std::cerr << l << "\n";
      std::cout << out;
      return r.saverUsesFile ? 0 : 1;
    }
    if (!contents.ok()) {
      std::cerr << "dovorez-kxd: " << contents.status().message() << "\n";
      return 1;
    }
    std::vector<std::string> warnings;
    std::cout << kxd::Unpack(contents.value(), warnings);
    for (const auto& w : warnings) std::cerr << "dovorez-kxd: " << w << "\n";
    return warnings.empty() ? 0 : 1;
  }
  if (cmd == "pack") {
    kxd::PackOptions o;
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i) {
      std::string a = argv[i];
      auto number = [&](int& out) {
        if (i + 1 >= argc) return false;
        char* end = nullptr;
        long v = std::strtol(argv[++i], &end, 10);
        if (*end || v < 1 || v > 1000) return false;
        out = static_cast<int>(v);
        return true;
      };
      if (a == "--question-column") {
        if (!number(o.questionColumn))
          return Usage("--question-column takes a column number from 1");
      } else if (a == "--answer-column") {
        if (!number(o.answerColumn)) return Usage("--answer-column takes a column number from 1");
      } else if (a == "--strict") {
        o.strict = true;
      } else if (a == "--csv" || a == "--tsv") {
        o.format = a.substr(2);
      } else if (a.rfind("--", 0) == 0) {
        return Usage("unknown option " + a);
      } else {
        files.push_back(a);
      }
    }
    if (files.size() != 2) return Usage("pack takes an input and an output file");
    Result<std::string> input = env.ReadFile(files[0]);
    if (!input.ok()) {
      std::cerr << "dovorez-kxd: " << input.status().message() << "\n";
      return 1;
    }
    kxd::PackResult r = kxd::Pack(files[0], input.value(), o);
    for (const auto& e : r.errors) std::cerr << files[0] << ": " << e << "\n";
    if (o.strict && !r.errors.empty()) {
      std::cerr << "dovorez-kxd: nothing written (--strict)\n";
      return 1;
    }
    if (r.records == 0) {
      std::cerr << "dovorez-kxd: no records to write\n";
      return 1;
    }
    Status st = env.WriteFileAtomically(files[1], r.kxd);
    if (!st.ok()) {
      std::cerr << "dovorez-kxd: " << st.message() << "\n";
      return 1;
    }
    std::cerr << files[1] << ": " << r.records << " records (input read as " << r.encoding << ")\n";
    return r.errors.empty() ? 0 : 1;
  }
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    std::cout << kUsage;
    return 0;
  }
  return Usage("unknown command " + cmd);
}
