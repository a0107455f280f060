// dovorez-kxd: check, dump, pack and unpack DO Vorez question files. On
// Windows the arguments arrive as UTF-16 (wmain), so file names in any
// script work, and a file dropped on the program is packed beside itself.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/utf8.h"
#include "resources/version.h"
#include "tools/kxd/anki_package.h"
#include "tools/kxd/kxd.h"
#include "tools/kxd/kxd_files.h"

using namespace dovorez;

namespace {

// DOVOREZ_KXD_PACKAGE_NOTE is a string literal macro joined to its neighbours by adjacent-literal
// concatenation, so it must expand to a string literal.
const char kUsage[] =
    "usage:\n"
    "  dovorez-kxd check FILE.kxd      will the saver use it, and how many records\n"
    "  dovorez-kxd dump FILE.kxd       index<TAB>question<TAB>answer, as the saver shows them\n"
    "  dovorez-kxd unpack FILE.kxd     UTF-8 TSV (HTML fields, Anki's header lines) that pack\n"
    "                                  reads back to the same bytes\n"
    "  dovorez-kxd pack [options] IN OUT.kxd\n"
    "  dovorez-kxd IN                  pack IN beside itself as IN's name with .kxd (what\n"
    "                                  dropping a file on dovorez-kxd.exe does)\n"
    "\n"
    "(The settings window does pack with these defaults: its folder button offers\n"
    "Anki decks and tables, and the question file goes to the user's data folder.)\n"
    "\n"
    "pack reads:\n"
    "  - TSV or CSV (UTF-8 with or without BOM, or Shift_JIS as Excel saves \"CSV\" in Japan);\n"
    "  - Anki's \"Notes in Plain Text\" export, with its header lines (#separator, #html,\n"
    "    #columns, #notetype/#deck/#tags/#guid column);\n"
    "  - Anki packages (.apkg, .colpkg)" DOVOREZ_KXD_PACKAGE_NOTE
    ".\n"
    "options:\n"
    "  --question-field NAME|N  --answer-field NAME|N\n"
    "        the note's fields to ask and to answer, by the names of #columns, a header row\n"
    "        or the note type, or by number among the note's fields (default: 1 and 2)\n"
    "  --question-column N  --answer-column N   raw columns of a text file instead\n"
    "  --deck NAME            only the notes with a card in this deck or its subdecks (or\n"
    "                         there as their home deck), names in any letter case\n"
    "  --header | --no-header whether the first row names the columns (default: decided\n"
    "                         from its words, and said)\n"
    "  --furigana paren|kanji|kana   漢字[かんじ] and <ruby> as 漢字(かんじ) (default),\n"
    "                         漢字 or かんじ\n"
    "  --markup anki|plain    read furigana, cloze, [sound:] and HTML (default: for Anki's\n"
    "                         export and packages) or take the text as it is\n"
    "  --shorten              cut a question over 288 or an answer over 60 bytes with \"…\"\n"
    "                         instead of leaving the record out\n"
    "  --split                more than 32,767 records (all the saver counts): write\n"
    "                         OUT-1.kxd, OUT-2.kxd, ... instead of refusing\n"
    "  --csv | --tsv          the format, when neither Anki's header nor the name says\n"
    "  --encoding utf-8|cp932 the input's encoding (default: decided from its bytes, and\n"
    "                         said when it is not plain UTF-8)\n"
    "  --strict               write nothing if any record is left out\n"
    "\n"
    "Exit status: 0 when every record was written; 1 when something was left out\n"
    "(the file is written all the same, unless --strict) or nothing could be\n"
    "written; 2 for a command line it cannot use.\n";

// Puts the reason and then the whole usage text on stderr, and returns 2, the exit status kept for
// a command line that cannot be used.
int Usage(const std::string& why) {
  std::cerr << "dovorez-kxd: " << why << "\n" << kUsage;
  return 2;
}

std::string Lower(std::string s) {
  // The cast to unsigned char keeps bytes above 0x7F, such as those of UTF-8 names, from reaching
  // tolower as negative values.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Compares case-insensitively, so `tail` must be given in lower case: "Deck.APKG" matches ".apkg".
bool EndsWith(const std::string& s, const char* tail) { return Lower(s).ends_with(tail); }

// OUT.kxd -> OUT-n.kxd
std::string PartName(const std::string& out, size_t n) {
  // The suffix keeps its own letter case. For example, ("deck.KXD", 2) gives "deck-2.KXD", and
  // ("deck", 2) gives "deck-2".
  const bool kxd = EndsWith(out, ".kxd");
  const std::string stem = kxd ? out.substr(0, out.size() - 4) : out;
  return stem + "-" + std::to_string(n) + (kxd ? out.substr(out.size() - 4) : "");
}

// IN's name with .kxd in place of its extension, in IN's folder. A dot that
// begins the file's name (".tsv", ".hidden") starts no extension.
std::string BesideName(const std::string& in) {
  // Only a dot after the last slash or backslash counts. "words.csv" gives "words.kxd", "a.b\deck"
  // gives "a.b\deck.kxd", and "dir/.tsv" gives "dir/.tsv.kxd", because that dot begins the name.
  const size_t slash = in.find_last_of("/\\");
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = in.rfind('.');
  const bool hasExt = dot != std::string::npos && dot > name;
  return (hasExt ? in.substr(0, dot) : in) + ".kxd";
}

struct PackRequest {
  kxd::PackOptions options;
  // Set from --split, together with PackOptions::keepAll.
  bool split = false;
  std::string in, out;
};

int RunPack(const PackRequest& req, Env& env) {
  const kxd::PackOptions& o = req.options;
  const std::string& in = req.in;
  Result<std::unique_ptr<kxd::InputFile>> input = kxd::InputFile::Open(in);
  if (!input.ok()) {
    std::cerr << "dovorez-kxd: " << input.status().message() << "\n";
    return 1;
  }
  // The identity comes from the handle actually opened. Each output name is then compared with it
  // before anything is read or written, so no path or link to the input is ever overwritten.
  const kxd::FileId inId = input.value()->id();
  auto refuseSame = [&](const std::string& out) {
    std::optional<kxd::FileId> outId = kxd::IdentifyFile(out);
    if (outId && *outId == inId) {
      std::cerr << "dovorez-kxd: " << out << " is the input file " << in
                << "; nothing written (name another output file)\n";
      return true;
    }
    return false;
  };
  if (refuseSame(req.out)) return 1;

  kxd::PackResult r;
  char magic[4] = {};
  // A package is recognised by its extension or by the zip local-header bytes "PK\3\4". If the
  // read fails or the file is shorter than four bytes, only the extension decides.
  Result<size_t> got = input.value()->Read(magic, sizeof magic);
  const bool package = EndsWith(in, ".apkg") || EndsWith(in, ".colpkg") ||
                       (got.ok() && got.value() == 4 && std::memcmp(magic, "PK\3\4", 4) == 0);
  if (package) {
    // Closes this handle before PackPackage opens the file by its name.
    input.value().reset();  // the package reader opens it itself
    r = kxd::PackPackage(in, o);
  } else {
    // Undoes the four-byte magic read, so that PackText sees the whole file from its first byte.
    Status rewound = input.value()->Rewind();
    if (!rewound.ok())
      r.fatal = rewound;
    else
      r = kxd::PackText(in, *input.value(), o);
  }
  // Notices are shown even when the result is fatal, because they can explain what pack decided
  // before it gave up.
  for (const auto& n : r.notices) std::cerr << in << ": " << n << "\n";
  if (!r.fatal.ok()) {
    std::cerr << "dovorez-kxd: " << r.fatal.message() << "\n";
    return 1;
  }
  for (const auto& e : r.errors) std::cerr << in << ": " << e << "\n";
  if (r.moreErrors) std::cerr << in << ": and " << r.moreErrors << " more records left out\n";
  for (const auto& w : r.warnings) std::cerr << in << ": " << w << "\n";
  const bool leftOut = !r.errors.empty() || r.moreErrors;
  // Under --strict, one record left out means no file is written, and the exit status is 1.
  if (o.strict && leftOut) {
    std::cerr << "dovorez-kxd: nothing written (--strict)\n";
    return 1;
  }
  // Having no records at all exits with 1 even when nothing was reported as left out.
  if (r.records == 0) {
    std::cerr << "dovorez-kxd: no records to write\n";
    return 1;
  }
  const std::string from = " (input read as " + r.encoding + ")\n";
  if (r.records <= kxd::kMaxRecords) {
    // The whole output fits in one file. The exit status is 1 if anything was left out, even
    // though the file is written.
    Status st = env.WriteFileAtomically(req.out, r.kxd);
    if (!st.ok()) {
      std::cerr << "dovorez-kxd: " << st.message() << "\n";
      return 1;
    }
    std::cerr << req.out << ": " << r.records << (r.records == 1 ? " record" : " records") << from;
    return leftOut ? 1 : 0;
  }
  // Without --split nothing is written. The message names the part files that --split would make.
  if (!req.split) {
    std::cerr << "dovorez-kxd: " << req.out << " not written: " << r.records
              << " records, more than the 32,767 the saver counts (it would show its built-in "
                 "question instead); --split writes them as "
              << PartName(req.out, 1) << ", " << PartName(req.out, 2)
              << ", ... of up to 32,767 each\n";
    return 1;
  }
  // Each part holds up to kMaxRecords records of 351 bytes each, and the part count rounds up. For
  // example, 40,000 records give ceil(40000/32767) = 2 parts, holding 32,767 and 7,233 records.
  const size_t size = kxd::kMaxRecords * 351;
  const size_t parts = (r.kxd.size() + size - 1) / size;
  // Every part name is checked against the input before the first part is written, so a clash
  // leaves no part on disk.
  for (size_t p = 1; p <= parts; ++p)
    if (refuseSame(PartName(req.out, p))) return 1;
  for (size_t p = 1; p <= parts; ++p) {
    const std::string name = PartName(req.out, p);
    const std::string part = r.kxd.substr((p - 1) * size, size);
    Status st = env.WriteFileAtomically(name, part);
    if (!st.ok()) {
      std::cerr << "dovorez-kxd: " << st.message() << "\n";
      return 1;
    }
    // The record count is taken back from the part's size, using the same 351 bytes per record.
    std::cerr << name << ": " << part.size() / 351 << " records" << from;
  }
  return leftOut ? 1 : 0;
}

// Accepts "--name=value" or "--name value", and moves `i` past a separate value. A name at the end
// of the arguments gives an empty value, which each caller refuses. Returns false when args[i] is
// not this option.
bool TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& name,
               std::string& value) {
  const std::string& a = args[i];
  if (a.starts_with(name + "=")) {
    value = a.substr(name.size() + 1);
    return true;
  }
  if (a != name) return false;
  value = i + 1 < args.size() ? args[++i] : std::string();
  return true;
}

// args[0] is the program's name, and args[1] is the command or the dropped file.
int Run(const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage("no command");
  const std::string& cmd = args[1];
  Env& env = DefaultEnv();
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    std::cout << kUsage;
    return 0;
  }
  if (cmd == "--version") {
    std::cout << "dovorez-kxd (DO Vorez) " << kVersionMajor << "." << kVersionMinor << "\n";
    return 0;
  }
  // "dovorez-kxd pack --help" and the like: the usage, whatever else is given.
  for (size_t i = 2; i < args.size(); ++i)
    if (args[i] == "--help" || args[i] == "-h") {
      std::cout << kUsage;
      return 0;
    }
  if (cmd == "check" || cmd == "dump" || cmd == "unpack") {
    // check, dump and unpack each take exactly one file after the command.
    if (args.size() != 3) return Usage(cmd + " takes one file");
    const std::string& path = args[2];
    if (cmd == "check") {
      kxd::Report r = kxd::Check(path, kxd::ScanFile(env, path));
      for (const auto& l : r.lines) std::cout << l << "\n";
      return r.saverUsesFile ? 0 : 1;
    }
    if (cmd == "dump") {
      std::string out;
      kxd::Report r = kxd::DumpFile(env, path, out);
      // The saver's own messages go to stderr only when the file falls back. This keeps stdout to
      // the index, question and answer lines.
      if (!r.saverUsesFile)
        for (const auto& l : r.lines) std::cerr << l << "\n";
      std::cout << out;
      return r.saverUsesFile ? 0 : 1;
    }
    // unpack reads the whole file into memory, unlike check and dump.
    Result<std::string> contents = env.ReadFile(path);
    if (!contents.ok()) {
      std::cerr << "dovorez-kxd: " << contents.status().message() << "\n";
      return 1;
    }
    kxd::UnpackResult u = kxd::Unpack(contents.value());
    std::cout << u.tsv;
    for (const auto& p : u.problems) std::cerr << path << ": " << p << "\n";
    return u.problems.empty() ? 0 : 1;
  }
  if (cmd == "pack") {
    PackRequest req;
    kxd::PackOptions& o = req.options;
    std::vector<std::string> files;
    for (size_t i = 2; i < args.size(); ++i) {
      const std::string& a = args[i];
      std::string v;
      // Accepts only a decimal number from 1 to 1000 with nothing after it: "3" passes, while "",
      // "0", "3x" and "1001" fail.
      auto number = [&](int& out) {
        char* end = nullptr;
        long n = std::strtol(v.c_str(), &end, 10);
        if (v.empty() || *end || n < 1 || n > 1000) return false;
        out = static_cast<int>(n);
        return true;
      };
      if (TakeValue(args, i, "--question-column", v)) {
        if (!number(o.questionColumn))
          return Usage("--question-column takes a column number from 1");
      } else if (TakeValue(args, i, "--answer-column", v)) {
        if (!number(o.answerColumn)) return Usage("--answer-column takes a column number from 1");
      } else if (TakeValue(args, i, "--question-field", v)) {
        // Field numbers count from 1, so "0" is refused here. Names and other numbers are judged
        // by the packer against each note.
        if (v.empty() || v == "0") return Usage("--question-field takes a field name or number");
        o.questionField = v;
      } else if (TakeValue(args, i, "--answer-field", v)) {
        if (v.empty() || v == "0") return Usage("--answer-field takes a field name or number");
        o.answerField = v;
      } else if (TakeValue(args, i, "--deck", v)) {
        if (v.empty()) return Usage("--deck takes a deck name");
        o.deck = v;
      } else if (TakeValue(args, i, "--furigana", v)) {
        if (v == "paren")
          o.furigana = kxd::Furigana::kParen;
        else if (v == "kanji")
          o.furigana = kxd::Furigana::kKanji;
        else if (v == "kana")
          o.furigana = kxd::Furigana::kKana;
        else
          return Usage("--furigana is paren, kanji or kana");
      } else if (TakeValue(args, i, "--markup", v)) {
        if (v == "anki")
          o.markup = kxd::MarkupKind::kAnki;
        else if (v == "plain")
          o.markup = kxd::MarkupKind::kPlain;
        else
          return Usage("--markup is anki or plain");
      } else if (TakeValue(args, i, "--encoding", v)) {
        // The encoding name is compared in lower case, so "SJIS" or "Shift_JIS" both select cp932.
        const std::string e = Lower(v);
        if (e == "utf-8" || e == "utf8")
          o.encoding = "utf-8";
        else if (e == "cp932" || e == "shift_jis" || e == "sjis" || e == "shift-jis")
          o.encoding = "cp932";
        else
          return Usage("--encoding is utf-8 or cp932 (Shift_JIS)");
      } else if (a == "--header" || a == "--no-header") {
        o.header = a == "--header" ? kxd::HeaderRow::kYes : kxd::HeaderRow::kNo;
      } else if (a == "--shorten") {
        o.shorten = true;
      } else if (a == "--split") {
        // keepAll makes the packer keep records past kMaxRecords, which the part files need.
        req.split = o.keepAll = true;
      } else if (a == "--strict") {
        o.strict = true;
      } else if (a == "--csv" || a == "--tsv") {
        // Gives "csv" or "tsv" without the leading dashes.
        o.format = a.substr(2);
      } else if (a.starts_with("--")) {
        return Usage("unknown option " + a);
      } else {
        files.push_back(a);
      }
    }
    if (files.size() != 2) return Usage("pack takes an input and an output file");
    req.in = files[0];
    req.out = files[1];
    return RunPack(req, env);
  }
  // One file and nothing else: what Explorer passes when a file is dropped
  // on the program.
  if (args.size() == 2 && !cmd.starts_with("-") && env.FileSize(cmd).ok()) {
    // A dropped .kxd is checked rather than packed. Its name beside itself would be the file
    // itself.
    if (EndsWith(cmd, ".kxd")) {
      kxd::Report r = kxd::Check(cmd, kxd::ScanFile(env, cmd));
      for (const auto& l : r.lines) std::cout << l << "\n";
      return r.saverUsesFile ? 0 : 1;
    }
    PackRequest req;
    req.in = cmd;
    // A dropped file is packed with the default options and without --split, so an input over
    // kMaxRecords records is refused.
    req.out = BesideName(cmd);
    std::cerr << "dovorez-kxd: packing " << req.in << " into " << req.out << "\n";
    return RunPack(req, env);
  }
  return Usage("unknown command " + cmd);
}

int RunAndMaybeWait(const std::vector<std::string>& args) {
  // Constructed before Run so that all of its output goes through the console buffers. It is
  // destroyed after the wait, which flushes the prompt too.
  kxd::ConsoleText console;
  const bool wait = kxd::OwnsClosingConsole();
  int rc = Run(args);
  if (wait) {
    // Flushes errors first so they appear above the prompt, since cerr and cout can share one
    // console window.
    std::cerr.flush();
    std::cout << "\nPress any key to close this window.\n";
    std::cout.flush();
    kxd::WaitForKey();
  }
  return rc;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  // Each UTF-16 argument becomes UTF-8, so Run receives the same std::string form as under main.
  for (int i = 0; i < argc; ++i) args.push_back(WideToUtf8(argv[i]));
  return RunAndMaybeWait(args);
}
#else
int main(int argc, char** argv) {
  // The arguments are passed on as the bytes the system gives.
  return RunAndMaybeWait(std::vector<std::string>(argv, argv + argc));
}
#endif
