#pragma once
// Text into typed records: one field from a text cell, and a small CSV reader
// that builds one record per row by matching field names (VH_FIELDS) to column
// names. Field names are part of the data format.
//
// A cell that does not convert to its field's type, an unknown enumeration
// name or a field type without a text form leaves the field unchanged and
// logs one error line naming the field, the text and the type; the call then
// reports false. Nothing throws.
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/fields/fields.h"
#include "engine/fields/text_fields.h"
#include "toolkit/type_name.h"

namespace Scripts::Orrindale {

class CSV {
 public:
  // Sets `field` of `instance` from `value`: an empty value keeps the field as
  // it is; quotes at both ends are removed, the two characters \n become a
  // line break, then the text is converted with the culture-independent rules
  // (enumerations by exact name or number, flag names joined by commas). False
  // when the field is unknown or the text does not convert.
  template <Engine::Fields::Record T>
  static bool SetValueFromString(T& instance, std::string_view field, std::string_view value) {
    bool found = false;
    bool ok = true;
    instance.VisitFields([&](const char* name, auto& target) {
      if (found || field != name) return;
      found = true;
      ok = SetField<T>(name, target, value);
    });
    if (!found) {
      Engine::Log::Error(fmt::format("CSV: {} has no field named {}", TypeName<T>(), field));
      return false;
    }
    return ok;
  }

  // Splits at every line break ("\r\n", "\r" or "\n"); empty lines are kept, so
  // a sheet ending with a break yields a last, empty line.
  static std::vector<std::string> GetCsvLines(std::string_view sheet);
  // Splits at every comma outside a quoted cell (a comma followed by an even
  // number of quotes on the rest of the line); cells keep quotes and blanks.
  static std::vector<std::string> GetRowValues(std::string_view line);
  // Column name -> index; the header is split at every comma, and a repeated
  // name maps to its last column.
  static std::unordered_map<std::string, int> GetHeaderMappingsForCSV(std::string_view headerLine);

  // One T per line after the header (empty lines included), each field set
  // from the column of its name. A field without a column keeps its default
  // and is warned about; a row too short for a column leaves that field.
  template <Engine::Fields::Record T>
  static std::vector<T> LoadSheet(std::string_view sheet) {
    static_assert(std::is_default_constructible_v<T>, "sheet records need a constructor without arguments");
    const std::vector<std::string> lines = GetCsvLines(sheet);
    const std::unordered_map<std::string, int> header = GetHeaderMappingsForCSV(lines.front());
    std::vector<T> records;
    records.reserve(lines.size() - 1);
    for (size_t row = 1; row < lines.size(); ++row) {
      const std::vector<std::string> cells = GetRowValues(lines[row]);
      T record{};
      record.VisitFields([&](const char* name, auto& target) {
        auto column = header.find(name);
        if (column == header.end()) {
          Engine::Log::Warning(fmt::format("Failed to find {} in the csv for {}... skipping", name, TypeName<T>()));
          return;
        }
        if (static_cast<size_t>(column->second) < cells.size())
          SetField<T>(name, target, cells[static_cast<size_t>(column->second)]);
      });
      records.push_back(std::move(record));
    }
    return records;
  }

  // LoadSheet, keyed by the text `key` gives for each record. A repeated key
  // logs an error and the first record with it is kept.
  template <Engine::Fields::Record T, class KeyOf>
  static std::unordered_map<std::string, T> LoadSheetDictionary(std::string_view sheet, KeyOf&& key) {
    std::unordered_map<std::string, T> result;
    for (T& record : LoadSheet<T>(sheet)) {
      std::string k(key(record));
      if (result.contains(k)) {
        Engine::Log::Error(fmt::format("CSV: the sheet of {} has the key {} twice; the later row is left out", TypeName<T>(), k));
        continue;
      }
      result.emplace(std::move(k), std::move(record));
    }
    return result;
  }

  // The cell text after quote trimming and "\n" handling.
  static std::string CleanCell(std::string_view value);

 private:
  template <class Owner, class F>
  static bool SetField(const char* name, F& target, std::string_view value) {
    if (value.empty()) return true;  // the field keeps what it holds
    const std::string text = CleanCell(value);
    if constexpr (Engine::Fields::HasTextForm<F>()) {
      if (Engine::Fields::ParseText(text, target)) return true;
    }
    LogNotConvertible(TypeName<Owner>(), name, text, FieldTypeName<F>());
    return false;
  }
  static void LogNotConvertible(std::string_view owner, std::string_view field, std::string_view text,
                                std::string_view type);
};

}  // namespace Scripts::Orrindale
