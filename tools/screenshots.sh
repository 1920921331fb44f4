#!/usr/bin/env bash
# Renders the README's screenshots and the pictures of docs/screenshots with the headless
# simulator (run after a build).
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${VESK_BUILD_DIR:-build}/vesk
OUT=docs/screenshots
PLAY=tests/fixtures/game/level1_playthrough.txt
mkdir -p "$OUT"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Level 1, part-way along the scripted play-through of the tests: the staircase to star 0.
"$BIN" --headless --room rlevel1 --frames 1211 --input "$PLAY" --screenshot "1210:$OUT/level1.png" 2>/dev/null
# A ledge and both edges of a pit, the hero jumping over it; a slope with the hero walking up.
"$BIN" --headless --room rlevel1 --frames 621 --input "$PLAY" \
       --screenshot "290:$OUT/ledge.png" --screenshot "620:$OUT/slope.png" 2>/dev/null

# The hero jumps onto the lowest of the planks that climb to star 2, and stops there.
awk '!/^#/ && $1 < 3300' "$PLAY" > "$tmp/plank.txt"
echo "3313 key-up 39" >> "$tmp/plank.txt"
"$BIN" --headless --room rlevel1 --frames 3346 --input "$tmp/plank.txt" --screenshot "3345:$OUT/plank.png" 2>/dev/null

# Played by touch, so the touch buttons show under the HUD: right held, one jump.
cat > "$tmp/touch.txt" <<'EOF'
0   touch-down 1 220 430
100 touch-down 2 800 460
124 touch-up 2
EOF
"$BIN" --headless --room rlevel1 --frames 161 --input "$tmp/touch.txt" --screenshot "160:$OUT/hud.png" 2>/dev/null

# What is drawn over the play, on the fixture levels that do not change with the game's maps:
# from the main menu into level 1 (right held), its title card, the wait after the finish walk
# with the attempt's stars as it fades out, level 2 fading in under its card; the same with the
# Halloween toggle, for the mountains in the moonlight; a heart hit (the hero's flash and the
# shake) and a boss fireball.
FIX=tests/fixtures/ads/levels
printf '340 mouse-down 305 262\n341 mouse-up 305 262\n346 key-down 39\n' > "$tmp/menu-to-level1.txt"
"$BIN" --headless --levels "$FIX" --frames 870 --input "$tmp/menu-to-level1.txt" \
       --screenshot "380:$OUT/title-card.png" --screenshot "700:$OUT/finish-stars.png" \
       --screenshot "856:$OUT/transition-out.png" --screenshot "869:$OUT/transition-in.png" 2>/dev/null
{ echo '320 mouse-down 45 125'; echo '321 mouse-up 45 125'; cat "$tmp/menu-to-level1.txt"; } > "$tmp/halloween.txt"
"$BIN" --headless --levels "$FIX" --frames 561 --input "$tmp/halloween.txt" \
       --screenshot "560:$OUT/halloween-mountains.png" 2>/dev/null
echo '0 key-down 39' > "$tmp/right.txt"
"$BIN" --headless --map tests/fixtures/maps/enemies.tmj --frames 302 --input "$tmp/right.txt" \
       --screenshot "301:$OUT/hit.png" 2>/dev/null
"$BIN" --headless --map tests/fixtures/maps/boss.tmj --frames 545 --input tests/fixtures/maps/boss_fight.txt \
       --screenshot "544:$OUT/boss-fire.png" 2>/dev/null
for f in title-card finish-stars transition-out transition-in halloween-mountains hit boss-fire; do
  echo "wrote $OUT/$f.png"
done

# Each level whole, with the route of its replay (levels/replays) traced over it.
for replay in levels/replays/*.txt; do
  level=$(basename "$replay" .txt)
  "$BIN" --headless --map "levels/$level.tmj" --frames 9000 --input "$replay" \
         --overview "$OUT/overview-$level.png" --overview-scale 0.25 2>/dev/null
  echo "wrote $OUT/overview-$level.png"
done

# One moment of each level of world 1 along its replay, showing what the level teaches
# (offline, so that no advert banner covers it).
moment() {
  "$BIN" --headless --offline --map "levels/$1.tmj" --frames $(($2 + 1)) --input "levels/replays/$1.txt" \
         --screenshot "$2:$OUT/$1.png" 2>/dev/null
  echo "wrote $OUT/$1.png"
}
moment rlevel1 300    # a jump over a gap, coins over it
moment rlevel2 414    # coins on a row of bricks, and more under it
moment rlevel3 1315   # the first walker stomped
moment rlevel4 444    # over two walkers
moment rlevel5 205    # on a plank over a spiky walker, which cannot be stomped
moment rlevel6 864    # a turtle stomped into its shell
moment rlevel7 1960   # a platform going to and fro
moment rlevel8 2230   # crumbling platforms, and rocks waiting above
moment rlevel9 2141   # a platform on a path drawn in the map
moment rlevel10 2544  # a stomp on the boss

# World 1 whole, each level with the route of its replay.
"$(dirname "$BIN")/tools/vesk-worldview" --replays levels/replays --out "$OUT/world1.png" \
  $(for n in $(seq 1 10); do [ -f "levels/rlevel$n.tmj" ] && echo "levels/rlevel$n.tmj"; done)

# One moment of each level of world 2 along its replay.
moment rlevel11 1247  # a platform to and fro over the sea, the big fish below
moment rlevel12 483   # the pier, a turtle on its planks, the high deck of planks over it
moment rlevel13 371   # rocks hanging under the cliff's overhang
moment rlevel14 360   # a row of crumbling planks over the sea, a fish leaping over them
moment rlevel15 1050  # riding a platform over the sea between the fish
moment rlevel16 265   # a spring's throw over the sea
moment rlevel17 261   # islands three wide, a walker on one
moment rlevel18 1899  # a loop path with a fish leaping through it
moment rlevel19 171   # islands two wide over gaps of four
moment rlevel20 2950  # the boss on the bridge, the fish leaping through its gaps

# World 2 whole, each level with the route of its replay.
"$(dirname "$BIN")/tools/vesk-worldview" --replays levels/replays --out "$OUT/world2.png" \
  $(for n in $(seq 11 20); do [ -f "levels/rlevel$n.tmj" ] && echo "levels/rlevel$n.tmj"; done)

# One moment of each level of world 3 along its replay.
moment rlevel21 700   # a plank bridge under a bar hung from a column, a turtle beyond
moment rlevel22 1150  # a high rope bridge on posts, fish leaping through it
moment rlevel23 300   # a fire bar turning about the middle of a bridge
moment rlevel24 260   # plank bridges between islands, bars on their blocks and hung over them
moment rlevel25 2900  # a boulder, and a low hall of hung bars
moment rlevel26 1000  # a platform to and fro over a chasm under a hung fire bar
moment rlevel27 450   # a bar on a stone pier, star 0 over the sea beyond
moment rlevel28 420   # a plank bridge over a chasm under the boulder
moment rlevel29 360   # the sea bridge: a post before a gap the fish leap through, bars hung over it
moment rlevel30 3300  # the boss on the plank bridge over the abyss, the long bar over it

# World 3 whole, each level with the route of its replay.
"$(dirname "$BIN")/tools/vesk-worldview" --replays levels/replays --out "$OUT/world3.png" \
  $(for n in $(seq 21 30); do [ -f "levels/rlevel$n.tmj" ] && echo "levels/rlevel$n.tmj"; done)

for f in level1 ledge slope plank hud; do echo "wrote $OUT/$f.png"; done
