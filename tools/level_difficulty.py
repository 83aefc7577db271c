"""How hard each mission level is: how many of a level's enemy placements are used and how
strong its enemies are. make_levels.py places the enemies; this table is the tuning, kept apart
so that a change of difficulty touches nothing of the layouts.

Every level lists its enemy placements in order, the strongest positions of its buildings first
shuffled with the open ones; `enemy_count(n)` takes the first that many. A level that lists fewer
placements than its count uses them all (make_levels.py says so when it runs).
"""

LEVELS = 20


def enemy_count(n):
    """Enemies of level n: 3 at level 1 growing to 12 at level 20."""
    return 3 + round((n - 1) * 9 / 19)


def enemy_skill(n):
    """The EnemyAI fields of level n's enemies: tougher, sharper and quicker level by level."""
    t = (n - 1) / (LEVELS - 1)
    return {
        "hitPoints": 60 + 90 * t,
        "walkSpeed": 1.6 + 0.4 * t,
        "runSpeed": 3.4 + 1.2 * t,
        "sightRange": 24 + 16 * t,
        "fieldOfView": 110 + 30 * t,
        "attackRange": 16 + 8 * t,
        "fireInterval": 1.6 - 0.5 * t,
        "shotDamage": 4 + 4 * t,
        "hitChance": 0.18 + 0.22 * t,
        "memory": 5 + 4 * t,
    }
