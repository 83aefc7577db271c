#!/usr/bin/env python3
"""Writes every gun of the weapon table (assets/weapons.json) into the scenes and menus.

    python3 tools/make_catalogue.py [--check] [ASSETS_DIR]

A gun is one row of assets/weapons.json: its name, class, model, picture, icon and price with
its numbers. From the rows, in their order (the n-th row is weapon number n, the grenade last),
this script writes:

    templates/Menus/Inventory.json          a display and a tile in the gun list per gun, and the
                                            InventoryManager's catalogue entry (name, price)
    templates/Menus/ModeSelectionMenu.json  the briefing's icons, pictures and names of the guns
    scenes/Chapters.json                    the player's weapon object per gun in "FPS Weapons"
                                            and the WeaponSet's weapon order

A gun's objects are made in the likeness of the last gun's, so the layout of the menus stays
their own; what the table names is set, the rest kept. tools/apply_art.py then gives the new
objects their models, tools/make_survival.py copies the player's rig into the survival scene and
tools/make_sprites.py draws the new pictures: `./run pictures` runs them all.

`--check` writes nothing and exits 1 when a committed file differs from what the script would
write (the test suite runs it that way). Running it twice changes nothing.
"""

import copy
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import asset_json  # noqa: E402  (the layout of the JSON assets)


def weapon_rows(assets):
    """The weapon table's rows: (guns, grenade row or None)."""
    with open(os.path.join(assets, "weapons.json"), encoding="utf-8") as f:
        rows = json.load(f)["weapons"]
    guns = [r for r in rows if r.get("class") != "grenade"]
    grenade = next((r for r in rows if r.get("class") == "grenade"), None)
    return guns, grenade


def find(o, name):
    if o.get("name") == name:
        return o
    for c in o.get("children", []):
        r = find(c, name)
        if r:
            return r
    return None


def component(o, kind):
    return next((c for c in o.get("components", []) if c.get("type") == kind), None)


def numbered(children, prefix):
    """The children named <prefix><n>, by n."""
    out = {}
    for c in children:
        n = c.get("name", "")
        if n.startswith(prefix) and n[len(prefix):].isdigit():
            out[int(n[len(prefix):])] = c
    return out


def rename(o, old, new):
    """Renames an object and those of its children whose names start with the old name."""
    for c in [o] + o.get("children", []):
        if c.get("name", "").startswith(old):
            c["name"] = new + c["name"][len(old):]


def sync_list(parent, prefix, count, update):
    """Keeps <prefix>1..<prefix>count among `parent`'s children (a missing one copied from the
    one before it, those beyond count dropped), in place of the old ones, other children after
    them; `update` sets what the table says on each."""
    children = parent.setdefault("children", [])
    have = numbered(children, prefix)
    keep = [c for c in children if c not in have.values()]
    made = []
    for i in range(1, count + 1):
        o = have.get(i)
        if o is None:
            o = copy.deepcopy(made[-1])
            rename(o, o["name"], f"{prefix}{i}")
        update(o, i)
        made.append(o)
    parent["children"] = made + keep


def inventory(doc, guns):
    manager = component(doc, "InventoryManager")
    displays = find(doc, "Displays")
    content = find(doc, "GunListContent")
    tiles = numbered(content["children"], "GunTile")
    rects = [component(tiles[i], "RectTransform")["anchoredPosition"][0] for i in sorted(tiles)]
    step = rects[-1] - rects[-2] if len(rects) > 1 else 150
    start = rects[0]
    content_rect = component(content, "RectTransform")
    margin = content_rect["sizeDelta"][0] - step * len(tiles)

    def update_display(o, i):
        component(o, "Image")["sprite"] = guns[i - 1]["picture"]

    def update_tile(o, i):
        component(o, "Image")["sprite"] = guns[i - 1]["icon"]
        component(o, "RectTransform")["anchoredPosition"][0] = start + step * (i - 1)
        for action in component(o, "Button").get("onClick", []):
            if action.get("call") == "InventoryManager.ShowGun":
                action["arg"] = i - 1
        label = next((c for c in o.get("children", []) if c["name"] == f"GunTile{i}Label"), None)
        if label:
            component(label, "Text")["text"] = guns[i - 1]["name"]

    sync_list(displays, "Display", len(guns), update_display)
    sync_list(content, "GunTile", len(guns), update_tile)
    content_rect["sizeDelta"][0] = margin + step * len(guns)

    elements = manager["StoreElements"]
    for i, gun in enumerate(guns, 1):
        if i > len(elements):
            e = copy.deepcopy(elements[-1])
            # The stat bars are worked out from the table when the menu opens.
            for stat in ("Damage", "FireRate", "ClipSize", "ReloadTime"):
                e[stat] = 0
            elements.append(e)
        e = elements[i - 1]
        e["_Name"] = gun["name"]
        e["_Price"] = gun.get("price", 0)
        e["_Element"] = f"@Showcase/Displays/Display{i}"
        e["GunImage"] = f"@GunList/GunListContent/GunTile{i}"
    del elements[len(guns):]


def mode_selection(doc, guns):
    menu = component(doc, "LevelSelectionListener")
    menu["weaponsImgesArray"] = [g["icon"] for g in guns]
    menu["realWeaponsImges"] = [g["picture"] for g in guns]
    menu["realWeaponsNames"] = [g["name"] for g in guns]


def player_rig(doc, guns, grenade):
    rig = None
    for o in doc["objects"]:
        rig = rig or find(o, "FPS Weapons")
    if rig is None:
        sys.exit("make_catalogue: scenes/Chapters.json has no 'FPS Weapons'")
    weapon_set = component(rig, "WeaponSet")
    path = None
    for ref in weapon_set["weaponOrder"]:
        if ref:
            path = ref.rsplit("/", 1)[0]
            break
    children = rig.setdefault("children", [])
    by_name = {c.get("name"): c for c in children}
    last = None
    ordered = []
    for gun in guns:
        o = by_name.get(gun["name"])
        if o is None:
            o = copy.deepcopy(last)
            o["name"] = gun["name"]
            # tools/apply_art.py gives its model.
            model = find(o, "Model")
            if model is not None:
                model["template"] = f"Models/Guns/{gun['model']}"
        component(o, "Weapon")["stats"] = gun["name"]
        ordered.append(o)
        last = o
    names = {g["name"] for g in guns}
    rest = [c for c in children if c.get("name") not in names]
    rig["children"] = ordered + rest
    order = [None] + [f"{path}/{g['name']}" for g in guns]
    if grenade:
        order.append(f"{path}/{grenade['name']}")
    weapon_set["weaponOrder"] = order


def main():
    assets, check, _ = asset_json.arguments()
    guns, grenade = weapon_rows(assets)
    outputs = []
    for rel, fill in (("templates/Menus/Inventory.json", lambda d: inventory(d, guns)),
                      ("templates/Menus/ModeSelectionMenu.json", lambda d: mode_selection(d, guns)),
                      ("scenes/Chapters.json", lambda d: player_rig(d, guns, grenade))):
        path = os.path.join(assets, rel)
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        fill(doc)
        outputs.append((path, doc))
    asset_json.sync(outputs, assets, check, "make_catalogue")


if __name__ == "__main__":
    main()
