#pragma once
// Event names and listener identity.
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>

#include "scene/geometry.h"

namespace scene {

class Element;

// Pointer events dispatched by the stage. Every other name is an app event.
namespace ev {
inline const std::string press = "press";
inline const std::string release = "release";
inline const std::string click = "click";
inline const std::string releaseOutside = "releaseOutside";
inline const std::string leave = "leave";  // the pointer has left the element and all its children
inline const std::string move = "move";
}  // namespace ev

struct Event {
    std::string type;
    Element* target = nullptr;         // where the event was dispatched
    Element* currentTarget = nullptr;  // whose listener is running
    Point stagePoint;                  // pointer position on the stage (pointer events)
    bool bubbles = true;
    bool stopped = false;

    // Pointer position in the current target's local space.
    Point local() const;
    void stopPropagation() { stopped = true; }
};

// Identity of a listener or tick handler: an owner plus a tag (a member function
// pointer or a number). Adding under the same key again replaces nothing and has no effect.
struct ListenerKey {
    const void* owner = nullptr;
    std::array<unsigned char, 16> tag{};

    bool operator==(const ListenerKey&) const = default;

    template <class T, class M>
        requires std::is_member_function_pointer_v<M>
    static ListenerKey of(const T* owner, M member) {
        static_assert(sizeof(M) <= 16);
        ListenerKey k;
        k.owner = owner;
        std::memcpy(k.tag.data(), &member, sizeof(M));
        return k;
    }
    static ListenerKey of(const void* owner, unsigned long number) {
        ListenerKey k;
        k.owner = owner;
        std::memcpy(k.tag.data(), &number, sizeof number);
        return k;
    }
};

using Handler = std::function<void(Event&)>;
using TickHandler = std::function<void()>;

}  // namespace scene
