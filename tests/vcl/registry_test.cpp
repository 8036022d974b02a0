/*
 * Exercises TRegistry against the tests::TempMachine each test constructs: opening keys by
 * absolute and relative path, the access each open requests, typed values and their mismatches,
 * and deleting keys and values. The Registry wrapper frees its TRegistry when the test ends, and
 * Lines copies a TStrings into a vector so a whole result compares in one expectation.
 */
#include "vcl/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/common/temp_machine.h"
#include "vcl/string_list.h"

namespace {

using namespace vcl;

// A TRegistry freed at the end of the test.
struct Registry {
  TRegistry* r = TRegistry::Create();
  ~Registry() { Free(r); }
  TRegistry* operator->() const { return r; }
};

std::vector<std::string> Lines(TStrings* strings) {
  std::vector<std::string> lines;
  for (int i = 0; i < strings->Count(); ++i) lines.push_back(strings->Get(i));
  return lines;
}

TEST(TRegistry, KeysPathsAndAccess) {
  tests::TempMachine machine;
  Registry reg;
  // A new TRegistry starts on HKEY_CURRENT_USER with LazyWrite on.
  EXPECT_EQ(win::HKEY_CURRENT_USER, reg->RootKey());
  EXPECT_TRUE(reg->LazyWrite());
  reg->SetRootKey(win::HKEY_LOCAL_MACHINE);

  // Clears the recorded access requests so the loop below sees only this test's opens.
  win::ClearRegistryAccessRequests();
  // With create false a missing key is not made: the open fails and no key becomes current.
  EXPECT_FALSE(reg->OpenKey("\\Software\\Fjord", false));
  EXPECT_EQ(nullptr, reg->CurrentKey());
  ASSERT_TRUE(reg->OpenKey("\\Software\\Fjord", true));
  // A leading backslash makes the path absolute; CurrentPath leaves it out.
  EXPECT_EQ("Software\\Fjord", reg->CurrentPath());
  ASSERT_TRUE(reg->OpenKey("Tool\\Sub", true));  // relative to the current key
  EXPECT_EQ("Software\\Fjord\\Tool\\Sub", reg->CurrentPath());
  EXPECT_TRUE(reg->KeyExists("\\Software\\Fjord\\Tool"));
  EXPECT_FALSE(reg->KeyExists("Tool"));  // relative: below ...\Sub
  ASSERT_TRUE(reg->OpenKeyReadOnly("\\Software"));
  EXPECT_EQ("Software", reg->CurrentPath());
  EXPECT_TRUE(reg->HasSubKeys());
  // Only the read-only open may have asked for KEY_READ; every other open in this test must have
  // asked for KEY_ALL_ACCESS.
  for (const auto& request : win::RegistryAccessRequests())
    EXPECT_EQ(request.path == "HKEY_LOCAL_MACHINE\\Software" ? win::KEY_READ : win::KEY_ALL_ACCESS,
              request.desired)
        << request.path;

  // A read-only handle refuses writes with the class library's message.
  try {
    reg->WriteString("x", "y");
    FAIL() << "no exception";
  } catch (const ERegistryException& e) {
    EXPECT_STREQ("Failed to set data for 'x'", e.what());
  }
  // Closing clears both the handle and the path.
  reg->CloseKey();
  EXPECT_EQ(nullptr, reg->CurrentKey());
  EXPECT_EQ("", reg->CurrentPath());

  // A key that grants no subkeys cannot be created below.
  ASSERT_TRUE(win::SetRegistryKeyRights(win::HKEY_LOCAL_MACHINE, "Software\\Fjord", win::KEY_READ));
  // With the parent granting only KEY_READ, creating a key below it throws rather than returning
  // false.
  EXPECT_THROW(reg->CreateKey("\\Software\\Fjord\\New"), ERegistryException);
  EXPECT_FALSE(reg->KeyExists("\\Software\\Fjord"));  // asks for full access
  EXPECT_TRUE(reg->CreateKey("\\Software\\Other"));
  EXPECT_TRUE(reg->DeleteKey("\\Software\\Other"));
  // A second delete of the same key answers false.
  EXPECT_FALSE(reg->DeleteKey("\\Software\\Other"));
}

TEST(TRegistry, ValuesAndTheirTypes) {
  tests::TempMachine machine;
  Registry reg;
  ASSERT_TRUE(reg->OpenKey("Values", true));
  reg->WriteString("Name", "Fjord Tool");
  reg->WriteInteger("Count", -7);
  const unsigned char bytes[] = {1, 2, 3};
  reg->WriteBinaryData("Blob", bytes, sizeof bytes);
  reg->WriteFloat("When", 36525.5);

  // Value names ignore case.
  EXPECT_EQ("Fjord Tool", reg->ReadString("name"));
  EXPECT_EQ(-7, reg->ReadInteger("Count"));
  unsigned char buffer[8] = {};
  EXPECT_EQ(3, reg->ReadBinaryData("Blob", buffer, sizeof buffer));
  EXPECT_EQ(0, std::memcmp(bytes, buffer, 3));
  EXPECT_DOUBLE_EQ(36525.5, reg->ReadFloat("When"));
  EXPECT_EQ(rdString, reg->GetDataType("Name"));
  EXPECT_EQ(rdInteger, reg->GetDataType("Count"));
  EXPECT_EQ(rdBinary, reg->GetDataType("Blob"));
  EXPECT_EQ(rdUnknown, reg->GetDataType("Missing"));
  // Name holds ten characters yet reports a size of 11, one byte more than its characters; a
  // missing value reports -1.
  EXPECT_EQ(11, reg->GetDataSize("Name"));
  EXPECT_EQ(-1, reg->GetDataSize("Missing"));

  // A missing value: an empty string, no binary data, an error for numbers.
  EXPECT_EQ("", reg->ReadString("Missing"));
  EXPECT_EQ(0, reg->ReadBinaryData("Missing", buffer, sizeof buffer));
  EXPECT_THROW(reg->ReadInteger("Missing"), ERegistryException);

  // Reading a value as another type raises.
  struct Mismatch {
    const char* what;
    std::function<void()> read;
  } mismatches[] = {
      {"integer as string", [&] { reg->ReadString("Count"); }},
      {"string as integer", [&] { reg->ReadInteger("Name"); }},
      {"binary as integer", [&] { reg->ReadInteger("Blob"); }},
      {"3 bytes as float", [&] { reg->ReadFloat("Blob"); }},
      {"buffer too small", [&] { reg->ReadBinaryData("When", buffer, 4); }},
      {"string as binary", [&] { reg->ReadBinaryData("Name", buffer, sizeof buffer); }},
  };
  // When was written as a float, so a four-byte buffer is too small for it, and Blob's three bytes
  // cannot be read as a float.
  for (const Mismatch& m : mismatches) EXPECT_THROW(m.read(), ERegistryException) << m.what;

  TStringList* names = TStringList::Create();
  reg->GetValueNames(names);
  // Value names come back in the order they were written, not sorted.
  EXPECT_EQ((std::vector<std::string>{"Name", "Count", "Blob", "When"}), Lines(names));
  EXPECT_TRUE(reg->DeleteValue("COUNT"));
  EXPECT_FALSE(reg->ValueExists("Count"));
  EXPECT_FALSE(reg->DeleteValue("Count"));
  EXPECT_FALSE(reg->HasSubKeys());
  reg->CreateKey("b");
  reg->CreateKey("A");
  // GetKeyNames replaces the list's earlier contents, and the keys come back with A before b, not
  // in creation order.
  reg->GetKeyNames(names);
  EXPECT_EQ((std::vector<std::string>{"A", "b"}), Lines(names));
  Free(names);
}

TEST(TRegistry, DeleteKeyIsTheSystemsOwn) {
  // On this machine setup the system will not delete a key that still has subkeys, and DeleteKey
  // answers false without removing Child itself.
  tests::TempMachine machine("nt4");
  Registry reg;
  reg->CreateKey("\\Top\\Child");
  EXPECT_FALSE(reg->DeleteKey("Top"));
  EXPECT_TRUE(reg->KeyExists("Top\\Child"));
}

}  // namespace
