"""How hard each mission level is: how many of a level's enemy placements are used and how
strong and how cunning its enemies are. make_levels.py places the enemies; this table is the
tuning, kept apart so that a change of difficulty touches nothing of the layouts. It was tuned
with tools/autoplay.py, which plays every level as a fair player would: each level is cleared,
and the time it takes and the health it costs rise from level 1 to 20.

Every level lists its enemy placements in order, the strongest positions of its buildings first
shuffled with the open ones; `enemy_count(n)` takes the first that many. A level that lists fewer
placements than its count uses them all (make_levels.py says so when it runs).

The columns are EnemyAI fields (the first, `enemies`, the count): hit points; the chance that a
shot hits; damage a shot; seconds between shots; seconds from first sight to the first shot;
shots in a magazine; how far it sees and shoots; its view cone in degrees; walking and running
speed; seconds it keeps chasing a player it lost; whether it takes cover and side-steps while
shooting; and seconds a player may stay behind one cover before it is flanked (0: never).
"""

LEVELS = 20

COLUMNS = ("enemies", "hitPoints", "hitChance", "shotDamage", "fireInterval", "reactionTime", "magazine", "sightRange", "attackRange", "fieldOfView", "walkSpeed", "runSpeed", "memory", "useCover", "strafe", "flankAfter")

TABLE = [
#   enemies  hitPoints  hitChance  shotDamage  fireInterval  reactionTime  magazine  sightRange  attackRange  fieldOfView  walkSpeed  runSpeed  memory  useCover  strafe  flankAfter
    (      3,        60,      0.18,        4.0,          1.6,          0.9,        6,         24,          16,         110,       1.6,      3.4,    5.0,    False,  False,          0),  # 1
    (      3,        65,      0.19,        4.2,         1.57,         0.87,        6,         25,          16,         112,       1.6,      3.5,    5.2,    False,   True,          0),  # 2
    (      4,        69,       0.2,        4.4,         1.55,         0.85,        6,         26,          17,         113,       1.6,      3.5,    5.4,     True,   True,          0),  # 3
    (      4,        74,      0.21,        4.6,         1.52,         0.82,        7,         27,          17,         115,       1.7,      3.6,    5.6,     True,   True,          0),  # 4
    (      5,        79,      0.23,        4.8,         1.49,         0.79,        7,         27,          18,         116,       1.7,      3.7,    5.8,     True,   True,          0),  # 5
    (      5,        84,      0.24,        5.1,         1.47,         0.77,        7,         28,          18,         118,       1.7,      3.7,    6.1,     True,   True,        6.2),  # 6
    (      6,        88,      0.25,        5.3,         1.44,         0.74,        7,         29,          19,         119,       1.7,      3.8,    6.3,     True,   True,        6.1),  # 7
    (      6,        93,      0.26,        5.5,         1.42,         0.72,        7,         30,          19,         121,       1.7,      3.8,    6.5,     True,   True,        5.9),  # 8
    (      7,        98,      0.27,        5.7,         1.39,         0.69,        8,         31,          19,         123,       1.8,      3.9,    6.7,     True,   True,        5.7),  # 9
    (      7,       103,      0.28,        5.9,         1.36,         0.66,        8,         32,          20,         124,       1.8,      4.0,    6.9,     True,   True,        5.6),  # 10
    (      8,       107,       0.3,        6.1,         1.34,         0.64,        8,         32,          20,         126,       1.8,      4.0,    7.1,     True,   True,        5.4),  # 11
    (      8,       112,      0.31,        6.3,         1.31,         0.61,        8,         33,          21,         127,       1.8,      4.1,    7.3,     True,   True,        5.3),  # 12
    (      9,       117,      0.32,        6.5,         1.28,         0.58,        9,         34,          21,         129,       1.9,      4.2,    7.5,     True,   True,        5.1),  # 13
    (      9,       122,      0.33,        6.7,         1.26,         0.56,        9,         35,          21,         131,       1.9,      4.2,    7.7,     True,   True,        4.9),  # 14
    (     10,       126,      0.34,        6.9,         1.23,         0.53,        9,         36,          22,         132,       1.9,      4.3,    7.9,     True,   True,        4.8),  # 15
    (     10,       131,      0.35,        7.2,         1.21,         0.51,        9,         37,          22,         134,       1.9,      4.3,    8.2,     True,   True,        4.6),  # 16
    (     11,       136,      0.37,        7.4,         1.18,         0.48,        9,         37,          23,         135,       1.9,      4.4,    8.4,     True,   True,        4.5),  # 17
    (     11,       141,      0.38,        7.6,         1.15,         0.45,       10,         38,          23,         137,       2.0,      4.5,    8.6,     True,   True,        4.3),  # 18
    (     12,       145,      0.39,        7.8,         1.13,         0.43,       10,         39,          24,         138,       2.0,      4.5,    8.8,     True,   True,        4.2),  # 19
    (     12,       150,       0.4,        8.0,          1.1,          0.4,       10,         40,          24,         140,       2.0,      4.6,    9.0,     True,   True,        4.0),  # 20
]


def row(n):
    return dict(zip(COLUMNS, TABLE[n - 1]))


def enemy_count(n):
    """Enemies of level n."""
    return row(n)["enemies"]


def enemy_skill(n):
    """The EnemyAI fields of level n's enemies."""
    return {k: v for k, v in row(n).items() if k != "enemies"}
