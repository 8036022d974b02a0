// TProgramManager: the client of Program Manager's DDE command interface, making and
// selecting groups and adding and replacing their items where there are no shell
// links. ProgramManager is the one instance of the process.
//
// Its exceptions derive from this module's own EAI (engine::EAI), not the toolkit's
// support::EAI; their messages are translated before formatting.
#pragma once
#include "rtl/exceptions.h"
#include "vcl/component.h"
#include "vcl/dde_client.h"
#include "vcl/string_list.h"

namespace engine {

using rtl::AnsiString;

class EAI : public rtl::Exception {
public:
  const char* ClassName() const noexcept override { return "EAI"; }

protected:
  explicit EAI(AnsiString translatedMessage) : rtl::Exception(std::move(translatedMessage)) {}
};

class EAIPMError : public EAI {
public:
  static EAIPMError Create();
  const char* ClassName() const noexcept override { return "EAIPMError"; }

protected:
  using EAI::EAI;
};

class EAIPMCannotOpen : public EAIPMError {
public:
  static EAIPMCannotOpen Create();
  const char* ClassName() const noexcept override { return "EAIPMCannotOpen"; }

protected:
  using EAIPMError::EAIPMError;
};

class EAIPMCannotOpenGroup : public EAIPMError {
public:
  static EAIPMCannotOpenGroup Create(const AnsiString& groupName);
  const char* ClassName() const noexcept override { return "EAIPMCannotOpenGroup"; }
  AnsiString GroupName;

protected:
  using EAIPMError::EAIPMError;
};

class EAIPMCannotCreateGroup : public EAIPMError {
public:
  static EAIPMCannotCreateGroup Create(const AnsiString& groupName);
  const char* ClassName() const noexcept override { return "EAIPMCannotCreateGroup"; }
  AnsiString GroupName;

protected:
  using EAIPMError::EAIPMError;
};

class EAIPMCannotAddItem : public EAIPMError {
public:
  static EAIPMCannotAddItem Create(const AnsiString& groupName, const AnsiString& itemName, const AnsiString& macro);
  const char* ClassName() const noexcept override { return "EAIPMCannotAddItem"; }
  AnsiString GroupName, ItemName, Macro;

protected:
  using EAIPMError::EAIPMError;
};

class EAIPMCannotReplaceItem : public EAIPMError {
public:
  static EAIPMCannotReplaceItem Create(const AnsiString& groupName, const AnsiString& itemName);
  const char* ClassName() const noexcept override { return "EAIPMCannotReplaceItem"; }
  AnsiString GroupName, ItemName;

protected:
  using EAIPMError::EAIPMError;
};

class TProgramManager : public vcl::TComponent {
  VCL_CLASS(TProgramManager, vcl::TComponent)
public:
  void Construct(vcl::TComponent* owner) override;
  void Destroy() override;

  // Opens the conversation once; EAIPMCannotOpen when Program Manager does not answer.
  virtual void Connect();
  void SelectGroup(const AnsiString& groupName);
  void CreateGroup(const AnsiString& groupName);
  void AddItem(const AnsiString& commandLine, const AnsiString& itemName, const AnsiString& iconPath, int iconIndex,
               const AnsiString& defaultDir, const AnsiString& hotKey);
  void ReplaceItem(const AnsiString& itemName);
  void GetGroups(vcl::TStrings* list);

  bool Connected() const { return connected_; }
  const AnsiString& CurrentGroup() const { return currentGroup_; }
  vcl::TStringList* Lines() const { return lines_; }

  int ItemCount() const;
  int IndexOfItem(const AnsiString& itemName) const;  // 1..ItemCount, -1 when absent
  // The fields of item line i (1..ItemCount), '' for another index.
  AnsiString ItemName(int i) const;
  AnsiString ItemCommandLine(int i) const;
  AnsiString ItemDefaultDir(int i) const;
  AnsiString ItemIconPath(int i) const;
  AnsiString ItemXPos(int i) const;
  AnsiString ItemYPos(int i) const;
  AnsiString ItemIconIndex(int i) const;
  AnsiString ItemHotKey(int i) const;

private:
  AnsiString Field(int i, int field) const;
  // Sends one macro; false when it is too long or the conversation refuses it.
  bool Send(const AnsiString& macro);
  void ShowCurrentGroup();

  bool connected_;
  vcl::TDdeClientConv* conversation_;
  AnsiString currentGroup_;
  vcl::TStringList* lines_;
};

// Removes a leading double quote from a text longer than one character, then a
// trailing one.
AnsiString RemoveQuotes(const AnsiString& text);

extern TProgramManager* ProgramManager;
void StartProgramManager();
void StopProgramManager();

}  // namespace engine
