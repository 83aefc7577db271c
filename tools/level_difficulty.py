"""How hard each mission level is: how many of a level's enemy placements are used and how
strong and how cunning its enemies are. make_levels.py places the enemies; this table is the
tuning, kept apart so that a change of difficulty touches nothing of the layouts. It was tuned
with tools/autoplay.py, which plays every level as a fair player would, over 20 seeds: every
level is cleared on every seed, and the mean time a level takes and the mean health it costs
are each higher than the level before's.

Most columns follow one ramp from level 1 to 20 (reaction, fire rate, magazine, sight, speeds,
memory, flanking). The count, hit points, aim and damage and how far the enemies hear do not:
they were set level by level against what each layout gives, because the same enemies are much
harder where the streets bring them close than on roofs they cannot leave. So a level with
few, weak but sharp-eyed enemies can stand beside one with more, tougher, poorer shots; what
rises steadily is what the player meets. Level 6, whose enemies sit on roofs, hears farther
than its neighbours so that they come down to fight; level 1's few enemies hear a shot from
48 m, so that a first shot calls them all to the player learning to fight.

Every level lists its enemy placements in order, the strongest positions of its buildings first
shuffled with the open ones; `enemy_count(n)` takes the first that many. A level that lists fewer
placements than its count uses them all (make_levels.py says so when it runs).

The columns are EnemyAI fields (the first, `enemies`, the count): hit points; the chance that a
shot hits; damage a shot; seconds between shots; seconds from first sight to the first shot;
shots in a magazine; how far it sees and shoots; its view cone in degrees; walking and running
speed; seconds it keeps chasing a player it lost; how far it hears a noise of loudness 1 (a
shot carries 1.6 times as far, an explosion 3 times); whether it takes cover and side-steps
while shooting; and seconds a player may stay behind one cover before it is flanked (0: never).
"""
LEVELS = 20

COLUMNS = ("enemies", "hitPoints", "hitChance", "shotDamage", "fireInterval", "reactionTime", "magazine", "sightRange", "attackRange", "fieldOfView", "walkSpeed", "runSpeed", "memory", "hearingRange", "useCover", "strafe", "flankAfter")

TABLE = [
#    enemies  hitPoints  hitChance  shotDamage  fireInterval  reactionTime  magazine  sightRange  attackRange  fieldOfView  walkSpeed  runSpeed  memory  hearingRange  useCover  strafe  flankAfter
    (      3,      43.2,     0.194,       4.84,          1.6,          0.9,        6,         24,          16,         110,       1.6,      3.4,      5,           30,    False,  False,          0),  # 1
    (      3,     103.6,     0.309,       7.47,         1.57,         0.87,        6,       24.8,        16.4,         112,      1.62,     3.46,    5.2,         14.5,    False,   True,          0),  # 2
    (      4,        58,     0.313,       7.35,         1.55,         0.85,        6,       25.7,        16.8,         113,      1.64,     3.53,    5.4,         15.1,     True,   True,          0),  # 3
    (      4,        92,     0.326,       7.43,         1.52,         0.82,        7,       26.5,        17.3,         115,      1.66,     3.59,    5.6,         15.6,     True,   True,          0),  # 4
    (      5,      47.4,     0.316,       7.03,         1.49,         0.79,        7,       27.4,        17.7,         116,      1.68,     3.65,    5.8,         16.1,     True,   True,          0),  # 5
    (      5,      60.3,      0.32,       6.94,         1.47,         0.77,        7,       28.2,        18.1,         118,      1.71,     3.72,    6.1,           19,     True,   True,        5.8),  # 6
    (      6,      85.1,     0.297,        6.3,         1.44,         0.74,        7,       29.1,        18.5,         119,      1.73,     3.78,    6.3,         17.2,     True,   True,        5.7),  # 7
    (      6,      77.8,     0.299,       6.22,         1.42,         0.72,        7,       29.9,        18.9,         121,      1.75,     3.84,    6.5,         17.7,     True,   True,        5.6),  # 8
    (      7,      83.1,     0.347,       7.06,         1.39,         0.69,        8,       30.7,        19.4,         123,      1.77,     3.91,    6.7,         18.2,     True,   True,        5.4),  # 9
    (      7,      86.9,     0.353,       7.06,         1.36,         0.66,        8,       31.6,        19.8,         124,      1.79,     3.97,    6.9,         18.7,     True,   True,        5.3),  # 10
    (      8,     112.7,     0.222,       4.37,         1.34,         0.64,        8,       32.4,        20.2,         126,      1.81,     4.03,    7.1,         19.3,     True,   True,        5.2),  # 11
    (      8,      99.5,     0.277,       5.36,         1.31,         0.61,        8,       33.3,        20.6,         127,      1.83,     4.09,    7.3,         19.8,     True,   True,        5.1),  # 12
    (      9,        81,     0.352,       6.71,         1.28,         0.58,        9,       34.1,        21.1,         129,      1.85,     4.16,    7.5,         20.3,     True,   True,        4.9),  # 13
    (      9,       127,     0.323,       6.06,         1.26,         0.56,        9,       34.9,        21.5,         131,      1.87,     4.22,    7.7,         20.8,     True,   True,        4.8),  # 14
    (     10,     107.6,     0.361,       6.69,         1.23,         0.53,        9,       35.8,        21.9,         132,      1.89,     4.28,    7.9,         21.4,     True,   True,        4.7),  # 15
    (     11,     154.5,     0.279,       5.11,         1.21,         0.51,        9,       36.6,        22.3,         134,      1.92,     4.35,    8.2,         21.9,     True,   True,        4.5),  # 16
    (     12,     177.6,     0.276,       4.99,         1.18,         0.48,        9,       37.5,        22.7,         135,      1.94,     4.41,    8.4,         22.4,     True,   True,        4.4),  # 17
    (     12,     138.8,     0.453,        8.1,         1.15,         0.45,       10,       38.3,        23.2,         137,      1.96,     4.47,    8.6,         22.9,     True,   True,        4.3),  # 18
    (     13,     159.6,     0.376,       6.64,         1.13,         0.43,       10,       39.2,        23.6,         138,      1.98,     4.54,    8.8,         23.5,     True,   True,        4.1),  # 19
    (     13,     141.6,     0.497,       8.69,          1.1,          0.4,       10,         40,          24,         140,         2,      4.6,      9,           24,     True,   True,          4),  # 20
]


def row(n):
    return dict(zip(COLUMNS, TABLE[n - 1]))


def enemy_count(n):
    """Enemies of level n."""
    return row(n)["enemies"]


def enemy_skill(n):
    """The EnemyAI fields of level n's enemies."""
    return {k: v for k, v in row(n).items() if k != "enemies"}
