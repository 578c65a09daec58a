/*
 * Assignment runs through the source: Assign hands the destination to Source->AssignTo, whose base
 * version throws EConvertError naming both dynamic types. A TComponent registers with its owner on
 * construction. When an owner is destroyed it deletes its owned components, newest first, and then
 * leaves its own owner's list. KeysToShiftState turns mouse-message key bits into a TShiftState.
 */
#include <qel/platform.h>

#include <algorithm>
#include <typeinfo>

namespace qel {

void TPersistent::Assign(TPersistent* Source) {
    if (Source == nullptr) throw EConvertError("Cannot assign a nil object");
    Source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* Dest) {
    std::string dest = Dest ? typeid(*Dest).name() : "nil";
    throw EConvertError("Cannot assign a " + std::string(typeid(*this).name()) + " to a " + dest);
}

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
    if (FOwner != nullptr) FOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    FDestroying = true;
    // Delete the owned components, last created first; each leaves the list as it goes.
    while (!FComponents.empty()) {
        TComponent* c = FComponents.back();
        FComponents.pop_back();
        // Clearing the owner stops the child's destructor from calling RemoveComponent on this
        // list.
        c->FOwner = nullptr;
        delete c;
    }
    if (FOwner != nullptr) FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(std::int32_t i) const noexcept {
    if (i < 0 || i >= ComponentCount()) return nullptr;
    return FComponents[static_cast<std::size_t>(i)];
}

void TComponent::InsertComponent(TComponent* c) { FComponents.push_back(c); }

void TComponent::RemoveComponent(TComponent* c) noexcept {
    // During destruction the destructor's loop empties the list itself, so removal is skipped.
    if (FDestroying) return;
    auto it = std::find(FComponents.begin(), FComponents.end(), c);
    if (it != FComponents.end()) FComponents.erase(it);
}

TShiftState KeysToShiftState(std::uint16_t Keys) noexcept {
    TShiftState s;
    if (Keys & MK_SHIFT) s.Include(ssShift);
    if (Keys & MK_CONTROL) s.Include(ssCtrl);
    if (Keys & MK_LBUTTON) s.Include(ssLeft);
    if (Keys & MK_RBUTTON) s.Include(ssRight);
    if (Keys & MK_MBUTTON) s.Include(ssMiddle);
    return s;
}

}  // namespace qel
