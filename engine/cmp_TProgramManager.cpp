/*
 * Drives Program Manager over a DDE conversation to create groups, add or replace items, and read
 * a group's contents. Public operations that talk to it first call Connect, which opens the link
 * once and throws EAIPMCannotOpen on failure. Commands go out as bracketed macros capped at
 * kMaxMacroLength; each argument is quoted, or passed through only when it is already exactly one
 * quoted argument. SelectGroup caches a group's listing in lines_ and records currentGroup_.
 * AddItem and ReplaceItem need that group and refresh it afterwards. The Item readers parse the
 * cached text, skipping the first line, so items are numbered from 1.
 */
#include "engine/cmp_TProgramManager.h"

#include "support/routines_Strings.h"
#include "translator/routines_Translator.h"

namespace engine {

namespace {

// Program Manager takes a macro of at most 255 characters and its terminating zero.
constexpr size_t kMaxMacroLength = 255;

// An argument in quotes, each quote inside doubled, so that nothing in it reads as
// the end of the argument or of the command.
AnsiString Quoted(const AnsiString& text) {
  // Example: He said "hi" becomes "He said ""hi""", with outer quotes added.
  AnsiString out = "\"";
  for (char c : text) out += c == '"' ? AnsiString("\"\"") : AnsiString(1, c);
  return out + "\"";
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text reads as exactly one argument of a macro, as Program Manager parses it:
// blanks around a quoted argument ("" standing for one quote inside), and nothing
// after its closing quote.
bool IsOneQuotedArgument(const AnsiString& text) {
  // Leading blanks are skipped, and the first non-blank must be an opening quote.
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i == text.size() || text[i] != '"') return false;
  for (++i;; ++i) {
    if (i >= text.size()) return false;  // unterminated
    if (text[i] != '"') continue;
    // A doubled quote is an escaped quote inside the argument, so both characters are skipped.
    // Thus "a""b" is one argument, while "a" b fails on the trailing b.
    if (i + 1 < text.size() && text[i + 1] == '"') {
      ++i;
      continue;
    }
    break;
  }
  for (++i; i < text.size(); ++i)
    if (!IsBlank(text[i])) return false;
  return true;
}

// A name as it stands when Program Manager reads it back unchanged without quotes,
// else quoted.
AnsiString NameArgument(const AnsiString& text) {
  // Plain only without quotes, brackets, parentheses or commas, and without a blank at either end.
  // "My App" stays as is, while "App, v2" is quoted. Empty text stays empty.
  bool plain = text.find_first_of("\"[](),") == AnsiString::npos &&
               (text.empty() || (!IsBlank(text.front()) && !IsBlank(text.back())));
  return plain ? text : Quoted(text);
}

// A caller's argument as it was passed when it is one quoted argument (the caller
// quotes paths that need it); anything else is a name, so that it can neither end
// its argument nor start a command of its own.
AnsiString Argument(const AnsiString& text) { return IsOneQuotedArgument(text) ? text : NameArgument(text); }

// The item name becomes part of the message's format: its % signs must stay text.
AnsiString FormatLiteral(const AnsiString& text) {
  // Example: "100%" becomes "100%%", so the formatter prints one percent sign.
  AnsiString out;
  for (char c : text) out += c == '%' ? AnsiString("%%") : AnsiString(1, c);
  return out;
}

}  // namespace

EAIPMError EAIPMError::Create() {
  return EAIPMError(translator::TranslateString("The TProgramManager object was unable to communicate with Program Manager"));
}

EAIPMCannotOpen EAIPMCannotOpen::Create() {
  return EAIPMCannotOpen(
      translator::TranslateString("The TProgramManager object was unable to establish a link with Program Manager"));
}

EAIPMCannotOpenGroup EAIPMCannotOpenGroup::Create(const AnsiString& groupName) {
  EAIPMCannotOpenGroup e(translator::TranslateFormat(
      "The TProgramManager object was unable to open the following program group: %s", {groupName}));
  e.GroupName = groupName;
  return e;
}

EAIPMCannotCreateGroup EAIPMCannotCreateGroup::Create(const AnsiString& groupName) {
  EAIPMCannotCreateGroup e(translator::TranslateFormat(
      "The TProgramManager object was unable to create the following program group: %s", {groupName}));
  e.GroupName = groupName;
  return e;
}

EAIPMCannotAddItem EAIPMCannotAddItem::Create(const AnsiString& groupName, const AnsiString& itemName,
                                              const AnsiString& macro) {
  // The item name is spliced into the format string itself, hence FormatLiteral; the group and
  // macro are substituted through %s.
  EAIPMCannotAddItem e(translator::TranslateFormat(
      "The TProgramManager object was unable to add the following program item: " + FormatLiteral(itemName) +
          " to the following group: %s. The arguments passed to " + " Program Manager were: %s",
      {groupName, macro}));
  e.GroupName = groupName;
  e.ItemName = itemName;
  e.Macro = macro;
  return e;
}

EAIPMCannotReplaceItem EAIPMCannotReplaceItem::Create(const AnsiString& groupName, const AnsiString& itemName) {
  EAIPMCannotReplaceItem e(translator::TranslateFormat(
      AnsiString("The TProgramManager object was unable to replace the following program item: %s") +
          " to the following group: %s",
      {itemName, groupName}));
  e.GroupName = groupName;
  e.ItemName = itemName;
  return e;
}

AnsiString RemoveQuotes(const AnsiString& text) {
  AnsiString out = text;
  // Strips at most one quote from each end: "\"Calc\"" gives Calc, and a lone quote becomes empty.
  if (out.size() > 1 && out.front() == '"') out.erase(0, 1);
  if (!out.empty() && out.back() == '"') out.pop_back();
  return out;
}

VCL_CLASS_IMPLEMENT(TProgramManager);

TProgramManager* ProgramManager = nullptr;

void TProgramManager::Construct(vcl::TComponent* owner) {
  inherited::Construct(owner);
  lines_ = vcl::TStringList::Create();
  connected_ = false;
  conversation_ = vcl::TDdeClientConv::Create(this);
}

void TProgramManager::Destroy() {
  vcl::FreeAndNil(lines_);
  // Closes the link only if Connect succeeded, and before the conversation is freed.
  if (connected_ && conversation_) conversation_->CloseLink();
  vcl::FreeAndNil(conversation_);
  inherited::Destroy();
}

void TProgramManager::Connect() {
  if (connected_) return;
  // Manual mode means the link opens only through OpenLink below; both service and topic are
  // PROGMAN.
  conversation_->ConnectMode = vcl::ddeManual;
  conversation_->SetLink("PROGMAN", "PROGMAN");
  // On failure connected_ stays false, so the next call retries the connection.
  connected_ = conversation_->OpenLink();
  if (!connected_) throw EAIPMCannotOpen::Create();
}

bool TProgramManager::Send(const AnsiString& macro) {
  // An over-long macro is not sent and counts as a failure, so callers throw their own error.
  return macro.size() <= kMaxMacroLength && conversation_->ExecuteMacro(macro.c_str(), false);
}

void TProgramManager::SelectGroup(const AnsiString& groupName) {
  Connect();
  // State is cleared first, so an empty reply leaves no group selected and later AddItem or
  // ReplaceItem calls do nothing.
  currentGroup_.clear();
  lines_->Clear();
  AnsiString data = conversation_->RequestData(groupName);
  if (data.empty()) return;
  lines_->SetText(data);
  currentGroup_ = groupName;
}

void TProgramManager::CreateGroup(const AnsiString& groupName) {
  Connect();
  // An empty name still connects but sends nothing.
  if (groupName.empty()) return;
  // Selecting the new group lets the following AddItem calls target it.
  if (!Send("[CreateGroup(" + Quoted(groupName) + ")]")) throw EAIPMCannotCreateGroup::Create(groupName);
  SelectGroup(groupName);
}

void TProgramManager::ShowCurrentGroup() {
  if (!Send("[ShowGroup(" + NameArgument(currentGroup_) + ",8)]")) throw EAIPMCannotOpenGroup::Create(currentGroup_);
}

void TProgramManager::AddItem(const AnsiString& commandLine, const AnsiString& itemName, const AnsiString& iconPath,
                              int iconIndex, const AnsiString& defaultDir, const AnsiString& hotKey) {
  Connect();
  // With no selected group, nothing happens and no exception is raised.
  if (currentGroup_.empty()) return;
  ShowCurrentGroup();
  // The two empty arguments after the icon index leave the item's position unset.
  AnsiString macro = "[AddItem(" + Argument(commandLine) + "," + Argument(itemName) + "," + Argument(iconPath) + "," +
                     std::to_string(iconIndex) + ",,," + Argument(defaultDir) + "," + Argument(hotKey) + ")]";
  if (!Send(macro)) throw EAIPMCannotAddItem::Create(currentGroup_, itemName, macro);
  // A copy is passed because SelectGroup clears currentGroup_ before reading its argument; a
  // reference to the member would read an empty name.
  SelectGroup(AnsiString(currentGroup_));
}

void TProgramManager::ReplaceItem(const AnsiString& itemName) {
  Connect();
  if (currentGroup_.empty()) return;
  ShowCurrentGroup();
  if (!Send("[ReplaceItem(" + Quoted(itemName) + ")]")) throw EAIPMCannotReplaceItem::Create(currentGroup_, itemName);
  // Copied for the same reason as in AddItem.
  SelectGroup(AnsiString(currentGroup_));
}

void TProgramManager::GetGroups(vcl::TStrings* list) {
  Connect();
  list->SetText(conversation_->RequestData("Groups"));
}

// A listing of fewer than two lines holds no items.
int TProgramManager::ItemCount() const { return lines_->Count() < 2 ? 0 : lines_->Count() - 1; }

int TProgramManager::IndexOfItem(const AnsiString& itemName) const {
  // Compares the unquoted first field; the 1-based index suits the Item readers, and -1 means no
  // match.
  for (int i = 1; i <= ItemCount(); ++i)
    if (RemoveQuotes(support::ExtractField(lines_->Get(i), 1, ',')) == itemName) return i;
  return -1;
}

AnsiString TProgramManager::Field(int i, int field) const {
  // An index outside 1 to Count-1 yields empty text instead of failing.
  if (i < 1 || i > lines_->Count() - 1) return "";
  return RemoveQuotes(support::ExtractField(lines_->Get(i), field, ','));
}

AnsiString TProgramManager::ItemName(int i) const { return RemoveQuotes(Field(i, 1)); }
AnsiString TProgramManager::ItemCommandLine(int i) const { return RemoveQuotes(Field(i, 2)); }
AnsiString TProgramManager::ItemDefaultDir(int i) const { return Field(i, 3); }
AnsiString TProgramManager::ItemIconPath(int i) const { return Field(i, 4); }
AnsiString TProgramManager::ItemXPos(int i) const { return Field(i, 5); }
AnsiString TProgramManager::ItemYPos(int i) const { return Field(i, 6); }
AnsiString TProgramManager::ItemIconIndex(int i) const { return Field(i, 7); }
AnsiString TProgramManager::ItemHotKey(int i) const { return Field(i, 8); }

// Created without an owner, so only StopProgramManager frees it.
void StartProgramManager() { ProgramManager = TProgramManager::Create(nullptr); }

void StopProgramManager() { vcl::FreeAndNil(ProgramManager); }

}  // namespace engine
