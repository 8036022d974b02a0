// TPersistent: assignment between objects and defined properties; TFiler: what a
// class sees of the reader or writer in DefineProperties.
#pragma once
#include <functional>

#include "vcl/object.h"
#include "vcl/typinfo.h"

namespace vcl {

class TReader;
class TWriter;
class TStream;

// A reader or writer, as DefineProperties sees it: each defined property is read
// by its reader procedure or written by its writer procedure when hasData is true.
class TFiler : public TObject {
  VCL_CLASS(TFiler, TObject)
public:
  virtual void DefineProperty(const AnsiString& name, const std::function<void(TReader&)>& read,
                              const std::function<void(TWriter&)>& write, bool hasData) = 0;
  virtual void DefineBinaryProperty(const AnsiString& name,
                                    const std::function<void(TStream&)>& read,
                                    const std::function<void(TStream&)>& write, bool hasData) = 0;
};

class TPersistent : public TObject {
  VCL_CLASS(TPersistent, TObject)
public:
  void Destroy() override;
  // Copies source into this object: source->AssignTo(this), which raises
  // EConvertError "Cannot assign a %s to a %s" when neither side knows the other.
  virtual void Assign(TPersistent* source);
  virtual void DefineProperties(TFiler& filer);
  virtual TPersistent* GetOwner() const { return nullptr; }
  virtual AnsiString GetNamePath() const { return ClassName(); }
  virtual void AssignTo(TPersistent* dest);
  [[noreturn]] void AssignError(const TPersistent* source) const;
};

}  // namespace vcl
