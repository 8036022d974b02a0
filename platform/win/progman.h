// DDE servers of the machine. The only one is Program Manager, service and topic
// "PROGMAN", kept in PROGMAN.INI in the Windows directory: [Groups] GroupN=name, one
// section [GroupN] per group with NameN=an item's name and ItemN=its listing line, and
// [Settings] Active=the group that AddItem and ReplaceItem work on.
//
// Execute takes macros "[Command(arg,arg,...)]", one or more in a row. An argument is
// either quoted ("..." with "" standing for one quote inside) or plain text without
// quotes, brackets, parentheses or commas; a macro that does not parse is refused as a
// whole, so an argument can never carry another command. Commands: CreateGroup(name),
// ShowGroup(name,show), AddItem(command line,name,icon path,icon index,x,y,directory,
// hot key), ReplaceItem(name) (removes the item so that the next one added takes its
// place), DeleteGroup(name). Group names compare without regard to case.
//
// Request answers "Groups" with the group names, and a group's name with its listing,
// each line followed by CR LF: line 0 "name",group file,item count; then one line per
// item "name","command line",directory,icon path,x,y,icon index,hot key.
// Every macro text executed is logged, one a line, to progman.log at the machine root,
// followed by a tab and "refused" when it was refused (control bytes shown as "?"). The profile's [Faults]
// ProgramManager switch makes the service unavailable.
#pragma once
#include <string>

namespace win {

class DdeServer {
public:
  virtual ~DdeServer() = default;
  virtual bool Execute(const std::string& macro) = 0;    // false: refused, nothing done
  virtual bool Request(const std::string& item, std::string& data) = 0;  // false: no such item
};

// The server of a service and topic (without regard to case), nullptr when none answers.
DdeServer* FindDdeServer(const std::string& service, const std::string& topic);

}  // namespace win
