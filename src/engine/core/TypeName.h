#pragma once
// Declares a class's type name for messages, templates and finding by type:
//   class PatchScene : public engine::Component { ENGINE_TYPE_NAME("PatchScene") ... };

#define ENGINE_TYPE_NAME(NAME)                                   \
 public:                                                         \
  static constexpr const char* TypeName = NAME;                  \
  const char* typeName() const override { return TypeName; }     \
                                                                 \
 private:
