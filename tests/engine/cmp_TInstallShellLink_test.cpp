/*
 * Checks shortcut components: how a shortcut's name follows what it is given or points at, the
 * fixed rules for the main shortcut group and its shortcuts, and what installing a stored
 * definition leaves on disk and in the uninstall record. It also checks the errors the shell
 * interface reports and the Program Manager items made on NT 3.51. LinkFile parses the bytes of a
 * written .LNK file, so the target, arguments, working directory, icon and hot key can be
 * compared. ShellLinkTest starts a running driver and repeats the install run's typed passes.
 * ProgramManagerShortcutTest uses its own fixture and machine.
 */
#include "engine/cmp_TInstallShellLink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/cmp_TInstallFile.h"
#include "engine/cmp_TInstallRegistry.h"
#include "engine/cmp_TProgramManager.h"
#include "engine/cmp_TUninstallEXE.h"
#include "engine/routines_InstallState.h"
#include "support/routines_Registry.h"
#include "tests/engine/engine_fixture.h"
#include "vcl/data_module.h"

namespace {

using tests::HostText;

using namespace engine;

// A .LNK file read by the shell-link format's documentation: a 76-byte header, an
// optional item ID list, the link info with its local base path, then the counted
// strings present by the header's flags.
struct LinkFile {
  // The constructor walks the file from the header, through the optional blocks the flags
  // announce, to the counted strings. Any read beyond the data throws through data.at.
  explicit LinkFile(const std::string& bytes) : data(bytes) {
    // Refuses data shorter than the header or whose first 32-bit field differs from the expected
    // value.
    if (data.size() < 76 || U32(0) != 0x4C) throw std::runtime_error("no shell-link header");
    // Bytes 4 to 19 must match this fixed table.
    static const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    if (data.compare(4, 16, std::string(reinterpret_cast<const char*>(clsid), 16)) != 0)
      throw std::runtime_error("wrong class id");
    // Fixed header offsets: flags at 20, icon index at 56, show command at 60 and hot key at 64.
    flags = U32(20);
    iconIndex = static_cast<int32_t>(U32(56));
    showCommand = U32(60);
    hotKey = U16(64);
    size_t at = 76;
    // Flag 0x1: the item ID list is skipped, namely its 2-byte size field plus the size it gives.
    if (flags & 0x1) at += 2 + U16(at);
    if (flags & 0x2) {
      size_t info = at;
      // When bit 0x1 of the field at info+8 is set, the local path is the NUL-ended string at the
      // offset stored at info+16. The block's own first field gives its length.
      if (U32(info + 8) & 0x1) localPath = data.c_str() + info + U32(info + 16);
      at += U32(info);
    }
    // String i is present when flag 0x4 << i is set: name 0x4, relative path 0x8, working
    // directory 0x10, arguments 0x20 and icon location 0x40.
    std::string* strings[] = {&name, &relativePath, &workingDir, &arguments, &iconLocation};
    for (int i = 0; i < 5; ++i) {
      if (!(flags & (0x4u << i))) continue;
      size_t count = U16(at);
      at += 2;
      for (size_t c = 0; c < count; ++c) {
        // Flag 0x80 means two-byte units. Each unit is narrowed to one char.
        unsigned code = (flags & 0x80) ? U16(at + 2 * c) : static_cast<unsigned char>(data[at + c]);
        *strings[i] += static_cast<char>(code);  // the tests' texts are Latin-1
      }
      // A count of 5 moves on 10 bytes with 0x80 set, and 5 bytes without.
      at += (flags & 0x80) ? 2 * count : count;
    }
    // The strings must be followed by a block whose size field is below 4.
    if (U32(at) >= 4) throw std::runtime_error("no terminal block");
  }
  // Little-endian: the bytes 01 02 00 00 read as 0x0201, which is 513.
  uint32_t U32(size_t at) const {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(data.at(at + i));
    return v;
  }
  uint16_t U16(size_t at) const {
    return static_cast<uint16_t>(static_cast<unsigned char>(data.at(at)) | static_cast<unsigned char>(data.at(at + 1)) << 8);
  }

  std::string data;
  uint32_t flags = 0, showCommand = 0;
  int32_t iconIndex = 0;
  uint16_t hotKey = 0;
  std::string localPath, name, relativePath, workingDir, arguments, iconLocation;
};

// The NT profile's shell folders.
const std::string kPrograms = "C:\\WINNT\\Profiles\\User\\Start Menu\\Programs";
const std::string kDesktop = "C:\\WINNT\\Profiles\\User\\Desktop";

class ShellLinkTest : public tests::EngineTest {
protected:
  // The install run's typed passes for shortcut groups, shortcuts and registry entries.
  static void RunTypedPasses() {
    // Each pass runs over all containers before the next begins. Within a pass the list order
    // holds, and that sets the order of the record's File entries.
    for (int type : {rtLinkGroup, rtLink, rtRegistry})
      for (int i = 0; i < AllContainers->Count(); ++i)
        if (AllContainers->Get(i)->RegisteredType() == type) AllContainers->Get(i)->Process();
  }
  // Installing and Processed are both set so the shortcut and registry gates let components
  // through.
  TCustomInstall* Running(const std::string& product = "Product") {
    TCustomInstall* driver = Driver(product);
    driver->Installing = true;
    driver->Processed = true;
    return driver;
  }
  TInstallFile* File(const std::string& name, TInstallContainer* container) {
    TInstallFile* file = TInstallFile::Create(Form);
    file->SetName(name);
    file->SetContainer(container);
    file->SetDestName(name + ".exe");
    return file;
  }
  // Reads the host file behind a Windows path and parses it as a .LNK.
  LinkFile Link(const std::string& winPath) { return LinkFile(HostText(Machine.Host(winPath))); }
  static std::string Record(const std::string& product, const std::string& ident, const std::string& sub = "Files") {
    return support::RegReadString(support::hkLocalMachine, std::string(kUninstallKey) + product + "\\" + sub, ident,
                                  "<none>");
  }
};

// A name without an extension gets .LNK. A new name's extension is replaced by the old name's
// extension, in its case: Old.URL then Other.txt gives Other.URL. A .url or .lnk name is kept as
// given.
TEST_F(ShellLinkTest, LinkNameAndLocationDerivation) {
  TCustomInstall* driver = Driver();
  TInstallShellLink* link = TInstallShellLink::Create(Form);
  link->SetName("Link");
  struct Case {
    const char *before, *set, *after;
  };
  for (const Case& c : {Case{"", "Readme", "Readme.LNK"}, Case{"", "Site.url", "Site.url"},
                        Case{"Old.LNK", "Other.txt", "Other.LNK"}, Case{"Old.URL", "Other.txt", "Other.URL"},
                        Case{"Old.lnk", "New.lnk", "New.lnk"}}) {
    link->SetLinkName(c.before);
    link->SetLinkName(c.set);
    EXPECT_EQ(link->LinkName(), c.after) << c.before << " then " << c.set;
  }

  struct Location {
    const char *location, *linkName;
  };
  // For a URL, any text before the scheme and the scheme itself are dropped (case-insensitively),
  // "/" turns into "-", "?" and ":" are removed, and .URL is added. A file path gives its name
  // without extension plus .LNK.
  for (const Location& c :
       {Location{"http://www.example.com/a/b?x=1:2", "www.example.com-a-bx=12.URL"},
        Location{"Go to HtTp://host/ftp://other", "host-ftp--other.URL"},
        Location{"ftp://files.example.com/pub", "files.example.com-pub.URL"},
        Location{"C:\\Data\\notes.txt", "notes.LNK"}}) {
    link->SetLinkName("");
    link->SetObjectLocation(c.location);
    EXPECT_EQ(link->LinkName(), c.linkName) << c.location;
    EXPECT_EQ(link->ObjectLocation(), c.location);
  }
  // A name already given is not replaced by one derived from the location.
  link->SetLinkName("Kept.lnk");
  link->SetObjectLocation("http://elsewhere/");
  EXPECT_EQ(link->LinkName(), "Kept.lnk");

  // An installed file as the target: psObjectLink, no location, named after the file.
  TInstallFile* prog = File("prog", driver);
  prog->SetDestDirType(StandardSpecifier<TpsContainerDestDir>());
  link->SetObjectLocation("C:\\gone");
  link->SetObjectLink(prog);
  EXPECT_EQ(link->LinkName(), "prog.lnk");
  EXPECT_EQ(link->ObjectLocationType(), StandardSpecifier<TpsObjectLink>());
  EXPECT_EQ(link->ObjectLocation(), "");
  EXPECT_EQ(link->Container(), prog);  // it had none
  // The target path is the file's container directory plus prog.exe.
  EXPECT_EQ(link->GetObjectPath(), "C:\\Program Files\\MyApplication\\prog.exe");
  link->SetObjectLocation("\\ignored");
  EXPECT_EQ(link->ObjectLocation(), "");

  // A .URL name drops the linked object and its location type. The URL is then used as the target
  // path.
  link->SetLinkName("Site.URL");  // an internet shortcut has no linked object, nor a location through one
  EXPECT_EQ(link->ObjectLink(), nullptr);
  EXPECT_EQ(link->ObjectLocationType(), nullptr);
  link->SetObjectLocation("http://www.example.com/");
  EXPECT_EQ(link->GetObjectPath(), "http://www.example.com/");
  EXPECT_THROW(link->SetObjectLocationType(StandardSpecifier<TpsObjectLink>()), IEPathSpecifier);
  // psObjectLink refuses a component that is not a shortcut with a linked object.
  EXPECT_THROW(StandardSpecifier<TpsObjectLink>()->GetPath(prog), IEPathSpecifier);

  // Destroying the target destroys the shortcut.
  link->SetObjectLink(prog);
  link->SetContainer(driver);
  int before = Form->ComponentCount();
  vcl::Free(prog);
  // Two components leave the form: the file and its shortcut.
  EXPECT_EQ(Form->ComponentCount(), before - 2);
  EXPECT_EQ(Form->FindComponent("Link"), nullptr);
}

// A shortcut owned by a form or a data module makes sure its owner's process has psObjectLink.
TEST_F(ShellLinkTest, ADataModuleOwnerGetsTheObjectLinkSpecifier) {
  vcl::TDataModule* module = vcl::TDataModule::CreateNew<vcl::TDataModule>(nullptr);
  TInstallShellLink::Create(module);
  // Creating the shortcut put a psObjectLink component into the module.
  vcl::TComponent* specifier = module->FindComponent("psObjectLink");
  ASSERT_NE(specifier, nullptr);
  EXPECT_TRUE(specifier->Is<TpsObjectLink>());
  vcl::Free(module);
}

// A main shortcut needs an existing main group. Only one main group may exist, and it is held in
// MainLinkGroup.
TEST_F(ShellLinkTest, MainGroupAndMainShortcutsAreFixed) {
  EXPECT_THROW(TInstallMainLink::Create(Form), IEInstallShellLink);
  Driver("Tool");
  TMainLinkGroup* group = TMainLinkGroup::Create(Form);
  EXPECT_EQ(MainLinkGroup, group);
  // The main group's DestDir is "\" plus the product name.
  EXPECT_EQ(group->DestDir(), "\\Tool");
  group->SetDestDirType(StandardSpecifier<TpsDesktopMenu>());
  // The group stays under the Programs folder even after TpsDesktopMenu is set.
  EXPECT_EQ(group->GetFullDestDir(), kPrograms + "\\Tool");
  EXPECT_THROW(TMainLinkGroup::Create(Form), IEShellLinkGroup);
  EXPECT_EQ(MainLinkGroup, group);

  TInstallMainLink* link = TInstallMainLink::Create(Form);
  EXPECT_EQ(link->Container(), group);
  EXPECT_THROW(link->SetContainer(TheInstall), IEInstallShellLink);
  // A null type on a main shortcut falls back to TpsContainerDestDir.
  link->SetDestDirType(nullptr);
  EXPECT_EQ(link->DestDirType(), StandardSpecifier<TpsContainerDestDir>());
  link->SetLinkName("Help");
  // The group's folder, plus the name with .LNK added.
  EXPECT_EQ(link->LinkFileName(), kPrograms + "\\Tool\\Help.LNK");
  link->SetName("Help");
  vcl::Free(group);  // its shortcuts go with it
  EXPECT_EQ(MainLinkGroup, nullptr);
  EXPECT_EQ(Form->FindComponent("Help"), nullptr);
}

// Each kind of shortcut read from a definition and installed: what lands on the disk
// and what the uninstall record lists.
TEST_F(ShellLinkTest, DefinitionInstalledAndRecorded) {
  // A product name containing "%" shows that the uninstall shortcut's argument is not expanded.
  TCustomInstall* driver = Running("Tool 100%");
  ReadIntoForm(
      "object Form1: TForm\n"
      "  object Prog: TInstallFile\n"
      "    Container = Install1\n"
      "    DestDirType = psContainerDestDir\n"
      "    DestName = 'prog.exe'\n"
      "    FileName = 'prog.exe'\n"
      "  end\n"
      "  object Skipped: TInstallFile\n"
      "    Container = Install1\n"
      "    DestDirType = psContainerDestDir\n"
      "    DestName = 'skipped.exe'\n"
      "    FileName = 'skipped.exe'\n"
      "    Include = False\n"
      "  end\n"
      "  object Uninst: TUninstallEXE\n"
      "    Container = Install1\n"
      "    DestDirType = psContainerDestDir\n"
      "    DestName = 'uninstall.exe'\n"
      "    FileName = 'uninstall.exe'\n"
      "    Order = -1\n"
      "  end\n"
      "  object MainFolder: TMainLinkGroup\n"
      "    Container = Install1\n"
      "    DestDir = '\\My Tool'\n"
      "  end\n"
      "  object ProgLink: TInstallMainLink\n"
      "    HotKey = 1604\n"
      "    LinkName = 'prog.lnk'\n"
      "    ObjectLink = Prog\n"
      "    ObjectLocationType = psObjectLink\n"
      "    Parameters = '%w\\x '#233\n"
      "  end\n"
      "  object SkippedLink: TInstallMainLink\n"
      "    HotKey = 0\n"
      "    LinkName = 'skipped.lnk'\n"
      "    ObjectLink = Skipped\n"
      "    ObjectLocationType = psObjectLink\n"
      "  end\n"
      "  object UninstLink: TInstallMainLink\n"
      "    HotKey = 0\n"
      "    LinkName = 'Uninstall.lnk'\n"
      "    ObjectLink = Uninst\n"
      "    ObjectLocationType = psObjectLink\n"
      "    Parameters = 'replaced'\n"
      "  end\n"
      "  object WebLink: TInstallMainLink\n"
      "    HotKey = 0\n"
      "    LinkName = 'Maker.URL'\n"
      "    ObjectLocation = 'http://www.example.com/?q=%w'\n"
      "  end\n"
      "  object DesktopLink: TInstallShellLink\n"
      "    Container = Install1\n"
      "    DestDir = '\\'\n"
      "    DestDirType = psDesktopMenu\n"
      "    HotKey = 0\n"
      "    IconFilePath = 'C:\\Icons\\app.ico'\n"
      "    IconIndex = 2\n"
      "    LinkName = 'Prog on desktop.lnk'\n"
      "    ObjectLink = Prog\n"
      "    ObjectLocationType = psObjectLink\n"
      "    WorkingDir = 'C:\\Work'\n"
      "  end\n"
      "  object Registry1: TInstallRegistry\n"
      "    Container = Install1\n"
      "    Entries = <\n"
      "      item\n"
      "        Boolean = False\n"
      "        EntryType = retText\n"
      "        Ident = 'Kept'\n"
      "        Integer = 0\n"
      "        Text = 'yes'\n"
      "      end\n"
      "      item\n"
      "        Boolean = False\n"
      "        EntryType = retText\n"
      "        Ident = 'Vetoed'\n"
      "        Integer = 0\n"
      "        Text = 'no'\n"
      "      end>\n"
      "    Key = '\\Software\\Tool'\n"
      "    KeySpecifierType = ksAbsolute\n"
      "    RootKey = hkCurrentUser\n"
      "  end\n"
      "end\n");
  auto* registry = static_cast<TInstallRegistry*>(Form->FindComponent("Registry1"));
  // The handler vetoes one entry, so the record must list only the other.
  registry->OnBeforeWriteEntry = [](TCustomInstallRegistry*, TRegistryEntry* entry, bool& go) {
    go = entry->Ident != "Vetoed";
  };
  // The tree's walk installed the files that were selected.
  static_cast<TInstallContainer*>(Form->FindComponent("Prog"))->Processed = true;
  static_cast<TInstallContainer*>(Form->FindComponent("Uninst"))->Processed = true;
  // The groups pass, then the shortcut pass, then the registry pass.
  RunTypedPasses();

  const std::string folder = kPrograms + "\\My Tool\\";
  const std::string progPath = "C:\\Program Files\\MyApplication\\prog.exe";
  LinkFile prog = Link(folder + "prog.lnk");
  EXPECT_EQ(prog.localPath, progPath);
  // "%w" expands to C:\WINNT. The é survives as one Latin-1 character.
  EXPECT_EQ(prog.arguments, "C:\\WINNT\\x \xE9");
  // Without WorkingDir, the target file's directory is used.
  EXPECT_EQ(prog.workingDir, "C:\\Program Files\\MyApplication");
  EXPECT_EQ(prog.hotKey, 1604);
  EXPECT_EQ(prog.flags & 0x40, 0u);  // no icon location without IconFilePath
  EXPECT_EQ(prog.showCommand, 1u);

  LinkFile uninst = Link(folder + "Uninstall.lnk");
  EXPECT_EQ(uninst.localPath, "C:\\Program Files\\MyApplication\\uninstall.exe");
  EXPECT_EQ(uninst.arguments, "Tool 100%");  // names the record whatever its characters

  // DestDir "\" puts the shortcut directly in the Desktop folder.
  LinkFile desktop = Link(kDesktop + "\\Prog on desktop.lnk");
  EXPECT_EQ(desktop.localPath, progPath);
  EXPECT_EQ(desktop.workingDir, "C:\\Work");
  EXPECT_EQ(desktop.iconLocation, "C:\\Icons\\app.ico");
  EXPECT_EQ(desktop.iconIndex, 2);
  EXPECT_EQ(desktop.flags & 0x20, 0u);  // no arguments

  // An internet shortcut is a short text file. "%w" in its URL is written unchanged.
  EXPECT_EQ(HostText(Machine.Host(folder + "Maker.URL")), "[InternetShortcut]\r\nURL=http://www.example.com/?q=%w\r\n");
  // Skipped is excluded, so no shortcut to it was made.
  EXPECT_FALSE(std::filesystem::exists(Machine.Host(kPrograms + "\\My Tool") + "/skipped.lnk"));

  // Exactly what was made is listed; the skipped shortcut and the vetoed value are not.
  EXPECT_EQ(Record("Tool 100%", "Entries"), "4");
  std::vector<std::string> files;
  for (int i = 1; i <= 4; ++i) files.push_back(Record("Tool 100%", "File" + std::to_string(i)));
  EXPECT_EQ(files, (std::vector<std::string>{folder + "prog.lnk", folder + "Uninstall.lnk", folder + "Maker.URL",
                                             kDesktop + "\\Prog on desktop.lnk"}));
  EXPECT_EQ(Record("Tool 100%", "Kept", "RegistryKeys\\RegistryKey1\\Entries"), "yes");
  EXPECT_EQ(Record("Tool 100%", "Vetoed", "RegistryKeys\\RegistryKey1\\Entries"), "<none>");
  EXPECT_EQ(support::RegReadString(support::hkCurrentUser, "\\Software\\Tool", "Vetoed", "<none>"), "<none>");
  // The typed passes leave the run still marked as installing.
  EXPECT_TRUE(driver->Installing);
}

TEST_F(ShellLinkTest, ShellLinkErrors) {
  Running();
  TInstallShellLink* link = TInstallShellLink::Create(Form);
  link->SetName("Broken");
  link->SetContainer(TheInstall);
  link->Method = mtShellLinkInterface;
  link->SetDestDirType(StandardSpecifier<TpsDesktopMenu>());
  EXPECT_THROW(link->Process(), IEInstallShellLink);  // blank LinkName

  link->SetLinkName("Long.lnk");
  // The shell interface rejects the 300-character target. Its message and code are carried into
  // the exception text.
  link->SetObjectLocation("C:\\" + std::string(300, 'x') + ".exe");
  try {
    link->Process();
    ADD_FAILURE() << "no exception";
  } catch (const IEInstallShellLink& e) {
    EXPECT_EQ(e.Message(),
              "The TCustomInstallShellLink Broken name could not be installed. The following error was reported "
              "Indicates one or more arguments are invalid. Error code -2147024809");
  }

  link->SetObjectLocation("C:\\prog.exe");
  link->SetDestDir("\\" + std::string(250, 'd'));  // the shortcut's own path is too long to save
  try {
    link->Process();
    ADD_FAILURE() << "no exception";
  } catch (const IEInstallShellLink& e) {
    EXPECT_EQ(e.Message().rfind("The TCustomInstallShellLink Broken name could not be installed. The following error "
                                "was reported The data area passed to a system call is too small.",
                                0),
              0u)
        << e.Message();
  }
  // Neither failure left a shortcut file in the record.
  EXPECT_EQ(Record("Product", "Entries"), "<none>");
}

// A machine that reports Windows 3.51, so shortcuts become Program Manager groups and items. Each
// step is logged to progman.log.
class ProgramManagerShortcutTest : public ::testing::Test {
protected:
  void SetUp() override {
    vcl::SetCurrentDir("C:\\");
    Form = vcl::TCustomForm::CreateNew<vcl::TForm>(nullptr);
    driver = TCustomInstall::Create(Form);
    driver->SetName("Install1");
    driver->Information()->ProductName = "Tool";
    driver->Installing = true;
    driver->Processed = true;
  }
  void TearDown() override { vcl::Free(Form); }

  tests::TempMachine Machine{"nt4", {{"Windows", "MajorVersion", "3"}, {"Windows", "MinorVersion", "51"}}};
  vcl::TForm* Form = nullptr;
  TCustomInstall* driver = nullptr;
};

// Shortcuts are placed in Program Manager groups. Processing the same shortcut again replaces its
// item, and each item is recorded under the path its .LNK file would have had.
TEST_F(ProgramManagerShortcutTest, ItemsOnNT351) {
  TInstallShellLink* tools = TInstallShellLink::Create(Form);
  tools->SetName("ToolsLink");
  tools->SetContainer(driver);
  tools->SetDestDirType(StandardSpecifier<TpsProgramMenu>());
  tools->SetDestDir("\\Tools");
  tools->SetObjectLocation("C:\\Tools\\edit.exe");
  tools->Parameters = "%w";
  tools->Process();
  tools->Parameters = "";
  tools->Process();  // the same item again replaces the first one

  TMainLinkGroup* group = TMainLinkGroup::Create(Form);
  group->SetContainer(driver);
  TInstallMainLink* main = TInstallMainLink::Create(Form);
  main->SetObjectLocation("C:\\Tools\\calc.exe");
  TInstallShellLink* desktop = TInstallShellLink::Create(Form);
  desktop->SetContainer(driver);
  desktop->SetDestDirType(StandardSpecifier<TpsDesktopMenu>());
  desktop->SetObjectLocation("C:\\Tools\\edit.exe");
  group->Process();
  // Outside the Programs menu, auto-detected shortcuts are items of the product's group.
  main->Process();
  desktop->Process();

  EXPECT_EQ(HostText(Machine.Root() + "/progman.log"),
            "[CreateGroup(\"Tools\")]\n"
            "[ShowGroup(Tools,8)]\n"
            "[AddItem(\"\"\"C:\\Tools\\edit.exe\"\" C:\\WINNT\",edit,,0,,,\"C:\\Tools\",)]\n"
            "[CreateGroup(\"Tools\")]\n"
            "[ShowGroup(Tools,8)]\n"
            "[ReplaceItem(\"edit\")]\n"
            "[ShowGroup(Tools,8)]\n"
            "[AddItem(\"C:\\Tools\\edit.exe\" ,edit,,0,,,\"C:\\Tools\",)]\n"
            "[CreateGroup(\"MyApplication\")]\n"
            "[ShowGroup(MyApplication,8)]\n"
            "[AddItem(\"C:\\Tools\\calc.exe\" ,calc,,0,,,\"C:\\Tools\",)]\n"
            "[CreateGroup(\"MyApplication\")]\n"
            "[ShowGroup(MyApplication,8)]\n"
            "[AddItem(\"C:\\Tools\\edit.exe\" ,edit,,0,,,\"C:\\Tools\",)]\n");
  // After ReplaceItem, the Tools group holds one item, the one without parameters.
  ProgramManager->SelectGroup("Tools");
  ASSERT_EQ(ProgramManager->ItemCount(), 1);
  EXPECT_EQ(ProgramManager->ItemCommandLine(1), "C:\\Tools\\edit.exe");
  EXPECT_EQ(ProgramManager->ItemDefaultDir(1), "C:\\Tools");

  ProgramManager->SelectGroup("MyApplication");
  ASSERT_EQ(ProgramManager->ItemCount(), 2);
  EXPECT_EQ(ProgramManager->ItemCommandLine(1), "C:\\Tools\\calc.exe");
  EXPECT_EQ(ProgramManager->ItemCommandLine(2), "C:\\Tools\\edit.exe");

  // Each recorded under the path its shortcut file would have had.
  const std::string record = std::string(kUninstallKey) + "Tool\\Files";
  // One entry per item made: two from the tools shortcut, then one each from the main and desktop
  // shortcuts.
  EXPECT_EQ(support::RegReadString(support::hkLocalMachine, record, "Entries", "<none>"), "4");
  EXPECT_EQ(support::RegReadString(support::hkLocalMachine, record, "File1", "<none>"), kPrograms + "\\Tools\\edit.LNK");
  EXPECT_EQ(support::RegReadString(support::hkLocalMachine, record, "File3", "<none>"), main->LinkFileName());
  // The desktop item went into a Program Manager group, but is recorded under the Desktop folder.
  EXPECT_EQ(support::RegReadString(support::hkLocalMachine, record, "File4", "<none>"), kDesktop + "\\edit.LNK");
}

}  // namespace
