/*
 * Keeps the program's strings in a map from id to UTF-8 text, built on first use. LoadResString
 * looks an id up there and stops the process on an id the map lacks.
 */
#include "resources/strings.h"

#include <cstdlib>
#include <map>

namespace dovorez {
namespace {

// Every padding space is ASCII, one byte once encoded. The text fills 348 bytes, the question and
// answer fields, with no reserved byte and no CR LF.
std::string BuiltinRecord() {
  // 288-byte question field and 60-byte answer field in code page 932:
  // 47 full-width characters (94 bytes) + 194 spaces, "荒川" (4 bytes) + 56 spaces.
  return "全国には一級河川が一〇九水系ありますが、ただ一組同じ名前の川があります。なんという川でし"
         "ょう？" +
         std::string(194, ' ') + "荒川" + std::string(56, ' ');
}

const std::map<int, std::string>& Table() {
  // A function-local static is built once, on its first call, even when threads race, and it lives
  // for the rest of the process. The references LoadResString hands out therefore never dangle.
  static const std::map<int, std::string> table = {
      {kStrTitle, "DO Vorez"},
      {kStrVersion, " Version @.0 Level "},
      {kStrHomePage, "https://github.com/dovorez/dovorez"},
      {kStrRetry, "Fileを指定し直して下さい。"},
      {kStrFileMissing, "指定されたFileは存在しません、"},
      {kStrFileUnusable, "指定されたFileは使用出来ません、"},
      {kStrSpeedScale, "Fast         Slow"},
      {kStrHeightProbe, "永"},
      {kStrOpenFilter, "KX問題ﾌｧｲﾙ (*.kxd),*.kxd,全てのﾌｧｲﾙ (*.*),*.*"},
      {kStrOpenTitle, "問題を読む"},
      {kStrFileError, "File読込Error"},
      {kStrSaveFailed, "設定を保存出来ません、"},
      {kStrSaveRetry, "保存先を確かめて下さい。"},
      {kStrDefaultFace, "ＭＳ ゴシック"},
      {kStrBuiltinRecord, BuiltinRecord()},
  };
  return table;
}

}  // namespace

const std::string& LoadResString(int id) {
  auto it = Table().find(id);
  // Aborting turns an unknown id into a visible programming error rather than a reference to
  // nothing.
  if (it == Table().end()) std::abort();
  return it->second;
}

}  // namespace dovorez
