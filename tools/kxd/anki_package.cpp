// Reads Anki packages with libzip, SQLite and zstd. The collection is read
// into memory (SQLite opens it there, read-only), its note types give the
// field names, and each note goes to the same Packer as a text export's rows.
#include "tools/kxd/anki_package.h"

#include <sqlite3.h>
#include <zip.h>
#include <zstd.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "base/utf8.h"

namespace dovorez::kxd {
namespace {

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct DStreamFree {
  void operator()(ZSTD_DStream* d) const { ZSTD_freeDStream(d); }
};
struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StmtFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using UniqueZip = std::unique_ptr<zip_t, ZipCloser>;
using UniqueZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;
using UniqueDb = std::unique_ptr<sqlite3, DbCloser>;
using UniqueStmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// The package read-only; on failure `error` says why.
UniqueZip OpenZip(const std::string& path, zip_error_t& error) {
#ifdef _WIN32
  // By its UTF-16 name: a package named in any script opens whatever the
  // machine's ANSI code page.
  zip_source_t* source = zip_source_win32w_create(Utf8ToWide(path).c_str(), 0, -1, &error);
  if (!source) return nullptr;
  UniqueZip zip(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!zip) zip_source_free(source);  // still ours when the open fails
  return zip;
#else
  int code = 0;
  UniqueZip zip(zip_open(path.c_str(), ZIP_RDONLY, &code));
  if (!zip) zip_error_init_with_code(&error, code);
  return zip;
#endif
}

// No collection of a learner's is this large; a zip that says so is damaged.
constexpr uint64_t kLargestCollection = uint64_t{4} << 30;

Result<std::string> ReadEntry(zip_t* zip, zip_int64_t index, const std::string& what) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
      !(st.valid & ZIP_STAT_SIZE) || st.size > kLargestCollection)
    return Status::Error(what + ": its collection cannot be read from the zip");
  UniqueZipFile f(zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0));
  if (!f) return Status::Error(what + ": " + zip_strerror(zip));
  std::string data(static_cast<size_t>(st.size), '\0');
  size_t done = 0;
  while (done < data.size()) {
    zip_int64_t n = zip_fread(f.get(), data.data() + done, data.size() - done);
    if (n < 0) return Status::Error(what + ": " + zip_file_strerror(f.get()));
    // libzip checks the CRC but not the length: a damaged zip can say more.
    if (n == 0) return Status::Error(what + ": its collection is shorter than the zip says");
    done += static_cast<size_t>(n);
  }
  return data;
}

Result<std::string> Unzstd(const std::string& in, const std::string& what) {
  std::unique_ptr<ZSTD_DStream, DStreamFree> ds(ZSTD_createDStream());
  if (!ds) return Status::Error(what + ": out of memory");
  ZSTD_initDStream(ds.get());
  std::string out;
  std::vector<char> buf(ZSTD_DStreamOutSize());
  ZSTD_inBuffer input{in.data(), in.size(), 0};
  size_t last = 1;
  while (input.pos < input.size || last != 0) {
    ZSTD_outBuffer output{buf.data(), buf.size(), 0};
    last = ZSTD_decompressStream(ds.get(), &output, &input);
    if (ZSTD_isError(last))
      return Status::Error(what + ": its collection does not decompress (" +
                           ZSTD_getErrorName(last) + ")");
    out.append(buf.data(), output.pos);
    if (out.size() > kLargestCollection) return Status::Error(what + ": collection too large");
    if (output.pos == 0 && input.pos == input.size && last != 0)
      return Status::Error(what + ": its collection is cut short");
  }
  return out;
}

class Db {
 public:
  // SQLite reads `image` where it is; it must outlive the Db.
  static Result<Db> Open(std::string& image, const std::string& what) {
    // A database kept in WAL mode says so in bytes 18 and 19; one in memory
    // cannot be read that way, and the page format is the same otherwise.
    if (image.size() >= 20 && image[18] == 2) image[18] = image[19] = 1;
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close(raw);
      return Status::Error(what + ": SQLite cannot start");
    }
    UniqueDb db(raw);
    int rc =
        sqlite3_deserialize(db.get(), "main", reinterpret_cast<unsigned char*>(image.data()),
                            static_cast<sqlite3_int64>(image.size()),
                            static_cast<sqlite3_int64>(image.size()), SQLITE_DESERIALIZE_READONLY);
    if (rc != SQLITE_OK) return Status::Error(what + ": its collection is not an SQLite database");
    return Db(std::move(db));
  }

  // Calls `row` for each result row; an error names the collection.
  template <typename F>
  Status Each(const char* sql, F&& row, const std::string& what) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr) != SQLITE_OK)
      return Status::Error(what + ": not an Anki collection (" + sqlite3_errmsg(db_.get()) + ")");
    UniqueStmt st(raw);
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) row(st.get());
    if (rc != SQLITE_DONE)
      return Status::Error(what + ": the collection cannot be read (" + sqlite3_errmsg(db_.get()) +
                           ")");
    return Status::Ok();
  }

  bool HasTable(const char* name) {
    bool found = false;
    std::string sql =
        std::string("SELECT 1 FROM sqlite_master WHERE type='table' AND name='") + name + "'";
    Each(
        sql.c_str(), [&](sqlite3_stmt*) { found = true; }, "");
    return found;
  }

 private:
  explicit Db(UniqueDb db) : db_(std::move(db)) {}
  UniqueDb db_;
};

std::string Text(sqlite3_stmt* st, int col) {
  const unsigned char* t = sqlite3_column_text(st, col);
  return t ? std::string(reinterpret_cast<const char*>(t),
                         static_cast<size_t>(sqlite3_column_bytes(st, col)))
           : std::string();
}

struct NoteType {
  std::string name;
  std::vector<std::string> fields;  // by ord
};

bool IsNumber(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

bool SameName(std::string a, std::string b) {
  for (std::string* s : {&a, &b})
    for (char& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return a == b;
}

}  // namespace

PackResult PackPackage(const std::string& path, const PackOptions& o) {
  PackResult r;
  r.encoding = "an Anki package";
  zip_error_t openError;
  zip_error_init(&openError);
  UniqueZip zip = OpenZip(path, openError);
  if (!zip) {
    r.fatal =
        Status::Error(path + ": not an Anki package (" + zip_error_strerror(&openError) + ")");
    zip_error_fini(&openError);
    return r;
  }
  zip_error_fini(&openError);
  // Newest layout first: current Anki writes collection.anki21b and leaves
  // in collection.anki2 a single note asking to update Anki.
  std::string image;
  bool found = false;
  for (const char* name : {"collection.anki21b", "collection.anki21", "collection.anki2"}) {
    zip_int64_t index = zip_name_locate(zip.get(), name, 0);
    if (index < 0) continue;
    Result<std::string> data = ReadEntry(zip.get(), index, path);
    if (data.ok() && std::string(name).ends_with("b")) data = Unzstd(data.value(), path);
    if (!data.ok()) return r.fatal = data.status(), r;
    image = std::move(data).value();
    found = true;
    break;
  }
  if (!found) {
    r.fatal = Status::Error(path +
                            ": a zip without an Anki collection in it (no collection.anki2, "
                            "collection.anki21 or collection.anki21b)");
    return r;
  }
  Result<Db> opened = Db::Open(image, path);
  if (!opened.ok()) return r.fatal = opened.status(), r;
  Db& db = opened.value();

  std::map<int64_t, NoteType> types;
  std::map<int64_t, std::string> decks;
  Status st;
  if (db.HasTable("notetypes")) {
    // Current collections keep note types, fields and decks in tables;
    // deck names separate their levels with 0x1F where Anki shows "::".
    st = db.Each(
        "SELECT id, name FROM notetypes",
        [&](sqlite3_stmt* s) { types[sqlite3_column_int64(s, 0)].name = Text(s, 1); }, path);
    if (st.ok())
      st = db.Each(
          "SELECT ntid, name FROM fields ORDER BY ntid, ord",
          [&](sqlite3_stmt* s) { types[sqlite3_column_int64(s, 0)].fields.push_back(Text(s, 1)); },
          path);
    if (st.ok())
      st = db.Each(
          "SELECT id, name FROM decks",
          [&](sqlite3_stmt* s) {
            std::string name = Text(s, 1);
            for (size_t p; (p = name.find('\x1f')) != std::string::npos;) name.replace(p, 1, "::");
            decks[sqlite3_column_int64(s, 0)] = name;
          },
          path);
  } else {
    // Older collections keep them as JSON in the single row of `col`.
    st = db.Each(
        "SELECT CAST(m.key AS INTEGER), json_extract(m.value, '$.name') "
        "FROM json_each((SELECT models FROM col)) AS m",
        [&](sqlite3_stmt* s) { types[sqlite3_column_int64(s, 0)].name = Text(s, 1); }, path);
    if (st.ok())
      st = db.Each(
          "SELECT CAST(m.key AS INTEGER), json_extract(f.value, '$.name') "
          "FROM json_each((SELECT models FROM col)) AS m, "
          "json_each(json_extract(m.value, '$.flds')) AS f "
          "ORDER BY 1, json_extract(f.value, '$.ord')",
          [&](sqlite3_stmt* s) { types[sqlite3_column_int64(s, 0)].fields.push_back(Text(s, 1)); },
          path);
    if (st.ok())
      st = db.Each(
          "SELECT CAST(key AS INTEGER), json_extract(value, '$.name') "
          "FROM json_each((SELECT decks FROM col))",
          [&](sqlite3_stmt* s) { decks[sqlite3_column_int64(s, 0)] = Text(s, 1); }, path);
  }
  if (!st.ok()) return r.fatal = st, r;

  // A field named by an option must be in some note type; notes of the
  // others are reported by note type.
  for (const std::string* opt : {&o.questionField, &o.answerField}) {
    if (opt->empty() || IsNumber(*opt)) continue;
    bool any = false;
    std::string all;
    for (const auto& [id, t] : types) {
      std::string list;
      for (const auto& f : t.fields) {
        any = any || SameName(f, *opt);
        list += (list.empty() ? "" : ", ") + f;
      }
      all += (all.empty() ? "" : "; ") + t.name + ": " + list;
    }
    if (!any) {
      r.fatal = Status::Error(path + ": no note type has a field named \"" + *opt +
                              "\" (the fields are: " + all + ")");
      return r;
    }
  }
  if (!o.deck.empty()) {
    bool any = false;
    std::string all;
    for (const auto& [id, name] : decks) {
      any = any || DeckMatches(name, o.deck);
      all += (all.empty() ? "" : ", ") + name;
    }
    if (!any) {
      r.fatal = Status::Error(path + ": no deck is named \"" + o.deck +
                              "\" (the decks are: " + all + ")");
      return r;
    }
  }

  // A note is in a deck when any of its cards is, by the deck the card sits
  // in (`did`: a card can have a deck of its own, not its note's first
  // card's) or by its home deck (`odid`, for a card in a filtered deck). It
  // is reported in its first card's home deck. The cards are read once, in
  // one pass: a collection need not index them by note.
  struct NoteCards {
    int64_t firstOrd = INT64_MAX;
    int64_t deck = 0;
    bool inDeck = false;
  };
  std::unordered_map<int64_t, NoteCards> cards;
  std::set<int64_t> wanted;
  if (!o.deck.empty())
    for (const auto& [id, name] : decks)
      if (DeckMatches(name, o.deck)) wanted.insert(id);
  st = db.Each(
      "SELECT nid, ord, did, odid FROM cards",
      [&](sqlite3_stmt* s) {
        NoteCards& c = cards[sqlite3_column_int64(s, 0)];
        const int64_t ord = sqlite3_column_int64(s, 1), did = sqlite3_column_int64(s, 2),
                      odid = sqlite3_column_int64(s, 3);
        if (ord < c.firstOrd) {
          c.firstOrd = ord;
          c.deck = odid != 0 ? odid : did;
        }
        c.inDeck = c.inDeck || wanted.contains(did) || wanted.contains(odid);
      },
      path);
  if (!st.ok()) return r.fatal = st, r;

  Packer packer(o, MarkupOptions{true, true, o.furigana}, r);
  size_t number = 0;
  st = db.Each(
      "SELECT mid, flds, id FROM notes ORDER BY id",
      [&](sqlite3_stmt* s) {
        ++number;
        auto type = types.find(sqlite3_column_int64(s, 0));
        auto card = cards.find(sqlite3_column_int64(s, 2));
        if (!o.deck.empty() && (card == cards.end() || !card->second.inDeck)) return;
        auto deck = card == cards.end() ? decks.end() : decks.find(card->second.deck);
        Note note;
        note.deck = deck == decks.end() ? std::string() : deck->second;
        note.where = "note " + std::to_string(number) +
                     (note.deck.empty() ? std::string() : " (deck " + note.deck + ")");
        std::string flds = Text(s, 1);
        for (size_t from = 0;;) {
          size_t at = flds.find('\x1f', from);
          note.fields.push_back(flds.substr(from, at == std::string::npos ? at : at - from));
          if (at == std::string::npos) break;
          from = at + 1;
        }
        if (type != types.end()) {
          note.notetype = type->second.name;
          note.names = &type->second.fields;
        }
        packer.AddNote(note);
      },
      path);
  if (!st.ok()) return r.fatal = st, r;
  packer.Finish();
  return r;
}

}  // namespace dovorez::kxd
