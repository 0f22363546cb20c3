/*
 * Cuts sheet text into lines, the header line into a name-to-index map and later lines into cells,
 * which LoadSheet joins into records. Cells stay raw until a field is set; only then does
 * CleanCell trim quotes and resolve escapes. The results are copies, so they outlive the sheet
 * text.
 */
#include "toolkit/csv.h"

namespace Scripts::Orrindale {

std::string CSV::CleanCell(std::string_view value) {
  // Strips every quote at either end, not just one pair; inner quotes stay, and a cell of only
  // quotes becomes empty.
  size_t b = 0, e = value.size();
  while (b < e && value[b] == '"') ++b;
  while (e > b && value[e - 1] == '"') --e;
  const std::string_view inner = value.substr(b, e - b);
  std::string text;
  text.reserve(inner.size());
  for (size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '\\' && i + 1 < inner.size() && inner[i + 1] == 'n') {
      text += '\n';
      ++i;
    } else {
      text += inner[i];
    }
  }
  return text;
}

void CSV::LogNotConvertible(std::string_view owner, std::string_view field, std::string_view text,
                            std::string_view type) {
  Engine::Log::Error(fmt::format("CSV: could not set {}.{} from \"{}\": not a valid {}; the field keeps its value", owner,
                                 field, text, type));
}

std::vector<std::string> CSV::GetCsvLines(std::string_view sheet) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < sheet.size(); ++i) {
    // Quotes are not considered, so a break inside a quoted cell ends the line too.
    if (sheet[i] != '\r' && sheet[i] != '\n') continue;
    lines.emplace_back(sheet.substr(start, i - start));
    if (sheet[i] == '\r' && i + 1 < sheet.size() && sheet[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Runs even for an empty sheet, so LoadSheet can rely on lines.front().
  lines.emplace_back(sheet.substr(start));
  return lines;
}

std::vector<std::string> CSV::GetRowValues(std::string_view line) {
  // A comma separates cells when the rest of the line holds an even number of
  // quotes, i.e. when it is outside a quoted cell.
  size_t quotesAfter = 0;
  for (char c : line) quotesAfter += c == '"';
  std::vector<std::string> cells;
  size_t start = 0;
  // For a,"b,c",d the counter reads 2, 1 and 0 at the three commas, so only the middle one stays
  // inside its cell.
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') {
      --quotesAfter;
    } else if (line[i] == ',' && quotesAfter % 2 == 0) {
      cells.emplace_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  cells.emplace_back(line.substr(start));
  return cells;
}

std::unordered_map<std::string, int> CSV::GetHeaderMappingsForCSV(std::string_view headerLine) {
  std::unordered_map<std::string, int> mapping;
  int index = 0;
  size_t start = 0;
  while (true) {
    const size_t comma = headerLine.find(',', start);
    mapping[std::string(headerLine.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start))] =
        index++;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return mapping;
}

}  // namespace Scripts::Orrindale
