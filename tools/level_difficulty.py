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
    (      3,        60,      0.18,          4,          1.6,          0.9,        6,         24,          16,         110,       1.6,      3.4,      5,    False,  False,          0),  # 1
    (      3,     64.74,      0.19,       4.21,         1.57,         0.87,        6,      24.84,       16.42,      111.58,      1.62,     3.46,   5.21,    False,   True,          0),  # 2
    (      4,     69.47,       0.2,       4.42,         1.55,         0.85,        6,      25.68,       16.84,      113.16,      1.64,     3.53,   5.42,     True,   True,          0),  # 3
    (      4,     74.21,      0.21,        5.2,         1.52,         0.82,        7,      26.53,       17.26,      114.74,      1.66,     3.59,   5.63,     True,   True,          0),  # 4
    (      5,     78.95,      0.23,       4.84,         1.49,         0.79,        7,      27.37,       17.68,      116.32,      1.68,     3.65,   5.84,     True,   True,          0),  # 5
    (      5,     83.68,      0.24,       5.05,         1.47,         0.77,        7,      28.21,       18.11,      117.89,      1.71,     3.72,   6.05,     True,   True,        6.2),  # 6
    (      6,     88.42,      0.27,       5.26,         1.44,         0.74,        7,      29.05,       18.53,      119.47,      1.73,     3.78,   6.26,     True,   True,        6.1),  # 7
    (      6,     93.16,      0.26,       5.47,         1.42,         0.72,        7,      29.89,       18.95,      121.05,      1.75,     3.84,   6.47,     True,   True,        5.9),  # 8
    (      8,     97.89,       0.3,       5.68,         1.39,         0.69,        8,      30.74,       19.37,      122.63,      1.77,     3.91,   6.68,     True,   True,        5.7),  # 9
    (      9,    102.63,      0.32,        6.5,         1.36,         0.66,        8,      31.58,       19.79,      124.21,      1.79,     3.97,   6.89,     True,   True,        5.6),  # 10
    (      8,    107.37,       0.3,       6.11,         1.34,         0.64,        8,      32.42,       20.21,      125.79,      1.81,     4.03,   7.11,     True,   True,        5.4),  # 11
    (      8,    112.11,      0.31,       6.32,         1.31,         0.61,        8,      33.26,       20.63,      127.37,      1.83,     4.09,   7.32,     True,   True,        5.3),  # 12
    (      9,    116.84,      0.32,       6.53,         1.28,         0.58,        9,      34.11,       21.05,      128.95,      1.85,     4.16,   7.53,     True,   True,        5.1),  # 13
    (      9,    121.58,      0.35,       6.74,         1.26,         0.56,        9,      34.95,       21.47,      130.53,      1.87,     4.22,   7.74,     True,   True,        4.9),  # 14
    (     10,    126.32,      0.34,       6.95,         1.23,         0.53,        9,      35.79,       21.89,      132.11,      1.89,     4.28,   7.95,     True,   True,        4.8),  # 15
    (     10,    131.05,      0.38,       7.16,         1.21,         0.51,        9,      36.63,       22.32,      133.68,      1.92,     4.35,   8.16,     True,   True,        4.6),  # 16
    (     11,    135.79,      0.39,       7.37,         1.18,         0.48,        9,      37.47,       22.74,      135.26,      1.94,     4.41,   8.37,     True,   True,        4.5),  # 17
    (     11,    140.53,      0.38,       7.58,         1.15,         0.45,       10,      38.32,       23.16,      136.84,      1.96,     4.47,   8.58,     True,   True,        4.3),  # 18
    (     12,    145.26,      0.39,       7.79,         1.13,         0.43,       10,      39.16,       23.58,      138.42,      1.98,     4.54,   8.79,     True,   True,        4.2),  # 19
    (     12,       150,       0.4,          8,          1.1,          0.4,       10,         40,          24,         140,         2,      4.6,      9,     True,   True,          4),  # 20
]


def row(n):
    return dict(zip(COLUMNS, TABLE[n - 1]))


def enemy_count(n):
    """Enemies of level n."""
    return row(n)["enemies"]


def enemy_skill(n):
    """The EnemyAI fields of level n's enemies."""
    return {k: v for k, v in row(n).items() if k != "enemies"}
