/*
 * Creates the shared class registry and registers the core persistent, list, string, collection
 * and memory-stream classes in it. StopObjects deletes the registry and sets it to null, so class
 * lookups work only between the two calls.
 */
#include "vcl/collection.h"
#include "vcl/component.h"
#include "vcl/internal.h"
#include "vcl/list.h"
#include "vcl/streams.h"
#include "vcl/string_list.h"

namespace vcl {

namespace detail {

void StartObjects() {
  classRegistry = new std::map<AnsiString, TClass>();
  RegisterClasses({TPersistent::StaticClass(), TComponent::StaticClass(), TList::StaticClass(),
                   TStrings::StaticClass(), TStringList::StaticClass(), TCollection::StaticClass(),
                   TCollectionItem::StaticClass(), TMemoryStream::StaticClass()});
}

void StopObjects() {
  delete classRegistry;
  classRegistry = nullptr;
}

}  // namespace detail

}  // namespace vcl
