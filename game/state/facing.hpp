// Which way a figure of the game looks or walks.
#pragma once

namespace vesk {

enum class Facing { Left, Right };

constexpr Facing opposite(Facing f) { return f == Facing::Left ? Facing::Right : Facing::Left; }

}  // namespace vesk
