// Where a pick-up that flies onto a character is in its life: on its way, at rest, or dropped.
#pragma once

enum class WeaponState : int {
    FLYING = 0,   // on its way to its pose on the target
    LANDED = 1,   // at rest: where it was placed, or riding on its target
    DROPPED = 2,  // released: falling through everything until it is destroyed
};
