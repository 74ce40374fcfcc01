#pragma once

namespace platform {

// The mouse pointer is one setting for the whole program, not per control.
enum class Pointer { Default, Busy, SizeWestEast };

void SetPointer(Pointer p);
Pointer CurrentPointer();

// Shows another pointer for a scope and puts the program's setting back after.
class PointerOverride
{
public:
    explicit PointerOverride(Pointer p);
    ~PointerOverride();
    PointerOverride(const PointerOverride &) = delete;
    PointerOverride &operator=(const PointerOverride &) = delete;

private:
    Pointer saved_;
};

} // namespace platform
