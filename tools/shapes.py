"""What the generators build models and places from: numbers rounded for compact, stable
output, and a part that is only drawn (a Renderer and no collider of its own)."""


def r(v, digits=2):
    """Rounds for compact, stable output; a whole number is written as one."""
    v = round(v, digits)
    return int(v) if v == int(v) else v


def vec(*xs, digits=2):
    return [r(x, digits) for x in xs]


def part(name, shape, position, size, color, rotation=None, texture=None, digits=2):
    """A drawn part: `shape` box, sphere, capsule or cylinder, with a colour and a surface
    pattern (Renderer.texture)."""
    o = {"name": name, "transform": {"position": vec(*position, digits=digits)}}
    if rotation:
        o["transform"]["rotation"] = vec(*rotation, digits=digits)
    renderer = {"type": "Renderer", "shape": shape, "size": vec(*size, digits=digits),
                "color": color}
    if texture:
        renderer["texture"] = texture
    o["components"] = [renderer]
    return o
