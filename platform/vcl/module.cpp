#include "vcl/module.h"

#include "vcl/application.h"
#include "vcl/collection.h"
#include "vcl/graphics.h"
#include "vcl/internal.h"
#include "vcl/list.h"
#include "vcl/streams.h"
#include "vcl/string_list.h"

namespace vcl {

namespace {

void Startup() {
  detail::classRegistry = new std::map<AnsiString, TClass>();
  RegisterClasses({TPersistent::StaticClass(), TComponent::StaticClass(), TList::StaticClass(),
                   TStrings::StaticClass(), TStringList::StaticClass(), TCollection::StaticClass(),
                   TCollectionItem::StaticClass(), TFont::StaticClass(),
                   TMemoryStream::StaticClass(), TApplication::StaticClass()});
  Application = TApplication::Create(nullptr);
}

void Shutdown() {
  FreeAndNil(Application);
  delete detail::classRegistry;
  detail::classRegistry = nullptr;
}

}  // namespace

rtl::ModuleEntry Module() { return {"vcl", &Startup, &Shutdown}; }

}  // namespace vcl
