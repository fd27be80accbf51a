"""The game's sound effects: every .wav row of the name table, 22050 Hz mono 16-bit.

Each sound is shaped by its kind, read from its name: engine loops ("_cruise_") are harmonic hums
at a car's own pitch, sirens and other "_loop" sounds are sweeps; both loop seamlessly, because
every frequency in them completes a whole number of cycles over the file. The race's other loops
(tyres, helicopter rotors) are noise filtered around the loop, so they join without a click.
Collisions are noise bursts over a thump or a ring of their material, the slipstream a long rush of
wind, a passing car a swell with a falling hum, the slow motion a gliding tone, horns reedy
two-note chords, the start lights single beeps, a won race a fanfare and a lost one a falling
lament, HUD messages bell chimes, the tally a ticking counter and a coin, and each interface sound
a short sound of its own (clicks, chimes, sweeps, a till, a spray, a hiss), no two alike. Sounds
are made from a seed taken from the name, so a name always gives the same bytes.

Every sound is then brought to the peak level of its kind (`peak_level`). The device adds up every
channel that plays, and a race plays a dozen at once: the player's engine (three layers whose
volumes add up to about one), its turbo and nitro loops, the tyres, the wind, crashes, HUD chimes
and passing cars. Each sound made as loud as it can be would take the sum far past full scale, so
the race's sounds keep a peak that leaves room for all of its loudest moment together. The menus
play one or two sounds at a time over the music: a tap is as loud as the engine.
"""

import math
import os
import random
import zlib

from . import names, wav

RATE = 22050
# Peak levels, as a fraction of full scale: the player's engine, every other sound of a race, and
# the menus' sounds.
ENGINE_PEAK = 0.2
RACE_PEAK = 0.11
MENU_PEAK = 0.2
LOOP_SECONDS = 0.5  # a loop holds whole cycles of every frequency that is a multiple of 2 Hz
# The slipstream's rush plays once and swells over the 3.5 s the player rides the wake before the
# slipstream boost: it lasts that long.
SLIPSTREAM_SECONDS = 3.6


# The traffic's horns by the digit ending their name: (notes in Hz) of a small car, a saloon and a lorry.
GAME_HORNS = {"1": (415, 523), "2": (311, 392), "3": (147, 185)}


def _seconds(t):
    return [i / RATE for i in range(int(t * RATE))]


def _envelope(n, attack=0.005, decay=None):
    """Linear attack, then exponential decay to the end (or a flat hold without decay)."""
    a = max(1, int(attack * RATE))
    out = []
    for i in range(n):
        level = min(1.0, i / a)
        if decay:
            level *= math.exp(-(i / RATE) / decay)
        fade = min(1.0, (n - i) / (0.004 * RATE))  # no click at the end
        out.append(level * fade)
    return out


def _noise(rng, n, smooth):
    """White noise through a one-pole low-pass (smooth 0: white, towards 1: darker)."""
    out, last = [], 0.0
    for _ in range(n):
        last = smooth * last + (1 - smooth) * rng.uniform(-1, 1)
        out.append(last)
    peak = max(1e-9, max(abs(v) for v in out))
    return [v / peak for v in out]


def _engine_loop(rng, base):
    """A hum of the first five harmonics of an even base pitch, pulsing at 16 Hz."""
    weights = [1.0, 0.6, 0.35, 0.2, 0.1]
    phases = [rng.uniform(0, 2 * math.pi) for _ in weights]
    out = []
    for t in _seconds(LOOP_SECONDS):
        v = sum(w * math.sin(2 * math.pi * base * (k + 1) * t + p) for k, (w, p) in enumerate(zip(weights, phases)))
        out.append(0.45 * v / sum(weights) * (0.8 + 0.2 * math.sin(2 * math.pi * 16 * t)))
    return out


def _sweep_loop(centre, depth, rate):
    """A tone whose pitch swings around an even centre, `rate` times over the loop (whole cycles)."""
    swing = depth / (rate / LOOP_SECONDS)
    return [0.5 * math.sin(2 * math.pi * centre * t + swing * math.sin(2 * math.pi * (rate / LOOP_SECONDS) * t))
            for t in _seconds(LOOP_SECONDS)]


def _chirp(f0, f1, seconds, decay=None):
    ts = _seconds(seconds)
    env = _envelope(len(ts), decay=decay)
    out, phase = [], 0.0
    for i, _ in enumerate(ts):
        phase += 2 * math.pi * (f0 + (f1 - f0) * i / len(ts)) / RATE
        out.append(0.6 * env[i] * math.sin(phase))
    return out


def _notes(freqs, each, decay=0.12):
    out = []
    for f in freqs:
        out += _chirp(f, f, each, decay=decay)
    return out


def _chord(freqs, seconds):
    ts = _seconds(seconds)
    env = _envelope(len(ts))
    return [0.5 * env[i] * sum(math.sin(2 * math.pi * f * t) for f in freqs) / len(freqs) for i, t in enumerate(ts)]


def _bell(freqs, each, decay):
    """Struck notes one after another, each a bell: its pitch with a quieter partial 2.76 times
    above it that dies away faster."""
    out = []
    for f in freqs:
        ts = _seconds(each)
        env = _envelope(len(ts), attack=0.002)
        out += [0.55 * e * (math.exp(-t / decay) * math.sin(2 * math.pi * f * t)
                            + 0.35 * math.exp(-t / (decay / 3)) * math.sin(2 * math.pi * 2.76 * f * t))
                for e, t in zip(env, ts)]
    return out


def _fanfare(freqs, each, final, hold):
    """A run of short notes up to a final chord held `hold` seconds, fading: the won race."""
    out = _notes(freqs, each, decay=0.2)
    ts = _seconds(hold)
    env = _envelope(len(ts), attack=0.01, decay=hold / 2.5)
    out += [0.6 * e * sum(math.sin(2 * math.pi * f * t) + 0.3 * math.sin(4 * math.pi * f * t) for f in final)
            / (1.3 * len(final)) for e, t in zip(env, ts)]
    return out


def _lament(freqs, each, final, hold):
    """Falling notes to a low note that droops in pitch as it fades: the lost race."""
    out = _notes(freqs, each, decay=0.25)
    ts = _seconds(hold)
    env = _envelope(len(ts), attack=0.01, decay=hold / 2)
    phase = 0.0
    for e, t in zip(env, ts):
        phase += 2 * math.pi * final * (1 - 0.06 * t / hold) / RATE
        out.append(0.6 * e * (math.sin(phase) + 0.4 * math.sin(2 * phase) + 0.2 * math.sin(3 * phase)) / 1.6)
    return out


def _beep(f, seconds):
    """One countdown beep: a bright tone (odd harmonics) that stops short."""
    ts = _seconds(seconds)
    env = _envelope(len(ts), attack=0.003)
    return [0.55 * e * sum(math.sin(2 * math.pi * k * f * t) / k for k in (1, 3, 5)) / 1.5 for e, t in zip(env, ts)]


def _horn(freqs, seconds, rng):
    """A car horn: two reedy notes (a buzz of falling harmonics) sounding together, with the slight
    waver of a horn's membrane."""
    ts = _seconds(seconds)
    env = _envelope(len(ts), attack=0.012)
    waver = rng.uniform(0, 2 * math.pi)
    out = []
    for e, t in zip(env, ts):
        v = 0.0
        for f in freqs:
            ft = f * (1 + 0.004 * math.sin(2 * math.pi * 7 * t + waver)) * t
            v += sum(math.sin(2 * math.pi * k * ft) / k for k in range(1, 7))
        out.append(0.5 * e * v / (1.9 * len(freqs)))
    return out


def _coin(rng):
    """A coin into the till: a click, then two high partials ringing out."""
    ts = _seconds(0.45)
    click = _burst(rng, 0.01, 0.2, 0.003)
    env = _envelope(len(ts), attack=0.002)
    return [e * (0.45 * math.exp(-t / 0.12) * math.sin(2 * math.pi * 2093 * t)
                 + 0.3 * math.exp(-t / 0.08) * math.sin(2 * math.pi * 2637 * t))
            + (0.5 * click[i] if i < len(click) else 0.0) for i, (e, t) in enumerate(zip(env, ts))]


def _tick_loop(ticks):
    """A counter's ticking: `ticks` short clicks over the loop, each dying away before the next,
    so the loop starts and ends in silence."""
    n = int(LOOP_SECONDS * RATE)
    period = n // ticks
    assert period * ticks == n, "ticks must divide the loop"
    out = []
    for i in range(n):
        t = (i % period) / RATE
        out.append(0.6 * math.exp(-t / 0.004) * math.sin(2 * math.pi * 2600 * t) if t < 0.02 else 0.0)
    return out


def _burst(rng, seconds, smooth, decay):
    n = int(seconds * RATE)
    env = _envelope(n, attack=0.001, decay=decay)
    return [0.8 * e * v for e, v in zip(env, _noise(rng, n, smooth))]


def _loop_noise(rng, smooth, passes=1):
    """LOOP_SECONDS of noise through `passes` one-pole low-passes run around the loop, so that the
    last sample leads into the first as any two neighbours do."""
    n = int(LOOP_SECONDS * RATE)
    out = [rng.uniform(-1, 1) for _ in range(n)]
    for _ in range(passes):
        last = 0.0
        for v in out[-2000:]:  # warm up on the loop's end: the filter then carries over the seam
            last = smooth * last + (1 - smooth) * v
        filtered = []
        for v in out:
            last = smooth * last + (1 - smooth) * v
            filtered.append(last)
        out = filtered
    peak = max(1e-9, max(abs(v) for v in out))
    return [v / peak for v in out]


def _rotor_loop(rng, beat):
    """Blade thumps `beat` times a second (a whole number of times per loop) on dark noise."""
    noise = _loop_noise(rng, 0.9)
    return [0.7 * v * (0.25 + 0.75 * max(0.0, math.sin(2 * math.pi * beat * i / RATE))) ** 2 for i, v in enumerate(noise)]


def _tyre_loop(rng, name):
    """Rolling roar on asphalt, a rumble pulsing 16 times a second on the sidewalk's slabs, or a
    squeal wavering about an even pitch with some scrub noise for the skids."""
    if "skid" in name:
        centre = 1240 if name.endswith("01.wav") else 1080
        swing = 40.0 / 6  # 40 Hz either way, 6 times a second (3 times per loop)
        noise = _loop_noise(rng, 0.5)
        return [0.45 * math.sin(2 * math.pi * centre * t + swing * math.sin(2 * math.pi * 6 * t))
                + 0.12 * math.sin(2 * math.pi * 2 * centre * t) + 0.2 * v
                for t, v in zip(_seconds(LOOP_SECONDS), noise)]
    noise = _loop_noise(rng, 0.93, passes=2)
    if "sidewalk" in name:
        return [0.8 * v * (0.55 + 0.45 * math.sin(2 * math.pi * 16 * i / RATE)) for i, v in enumerate(noise)]
    return [0.7 * v for v in noise]


def _wind(rng, seconds, swirl):
    """Wind: dark noise under a slow swell, `swirl` swells a second, faded in and out."""
    n = int(seconds * RATE)
    noise = _noise(rng, n, 0.96)
    env = _envelope(n, attack=0.15)
    return [0.8 * e * v * (0.7 + 0.3 * math.sin(2 * math.pi * swirl * i / RATE)) for i, (e, v) in enumerate(zip(env, noise))]


def _pass_by(rng, seconds):
    """A car rushing past: noise and an engine hum swelling to a peak at 40 % and falling away,
    the hum dropping in pitch as it passes."""
    n = int(seconds * RATE)
    noise = _noise(rng, n, 0.8)
    out, phase = [], 0.0
    for i, v in enumerate(noise):
        a = i / n
        level = math.exp(-((a - 0.4) / 0.18) ** 2)
        phase += 2 * math.pi * (190 - 70 * min(1.0, max(0.0, (a - 0.3) / 0.2))) / RATE
        out.append(level * (0.5 * v + 0.35 * math.sin(phase) + 0.12 * math.sin(2 * phase)))
    return out


def _time_warp(rng, down):
    """The slow motion's sweep: a deep tone gliding down (slowing) or up (back to speed) under a
    whoosh of noise."""
    ts = _seconds(0.6)
    noise = _noise(rng, len(ts), 0.85)
    env = _envelope(len(ts), attack=0.02, decay=0.35)
    out, phase = [], 0.0
    for i, t in enumerate(ts):
        a = i / len(ts)
        f = 520 - 440 * a if down else 80 + 440 * a
        phase += 2 * math.pi * f / RATE
        out.append(0.8 * env[i] * (0.6 * math.sin(phase) + 0.4 * noise[i]))
    return out


def _impact(rng, name):
    """A collision: a noise burst over a low thump; light plastic for cones, wood for the crate,
    a ringing clang for the dumpster, a heavy crunch for crashes and road blocks."""
    heavy = "crash" in name or "dumpster" in name or "road_block" in name
    seconds = 0.7 if heavy else 0.3
    burst = _burst(rng, seconds, 0.85 if heavy else 0.5, 0.15 if heavy else 0.05)
    if "cone" in name:
        partials = [(420, 0.5, 0.06), (980, 0.2, 0.04)]
    elif "crate" in name:
        partials = [(230, 0.6, 0.05), (610, 0.3, 0.03)]
    elif "dumpster" in name:
        partials = [(180, 0.4, 0.3), (523, 0.3, 0.25), (1137, 0.2, 0.18)]
    else:
        partials = [(55 if heavy else 75, 0.7, 0.12 if heavy else 0.06)]
    out = []
    for i, b in enumerate(burst):
        t = i / RATE
        tone = sum(a * math.exp(-t / d) * math.sin(2 * math.pi * f * t) for f, a, d in partials)
        out.append(0.7 * b + tone)
    fade = _envelope(len(out), attack=0.001)
    return [v * e for v, e in zip(out, fade)]


def _engine_pitch(name):
    """An even base pitch per car and layer: lo, med and hi a fifth apart."""
    car = zlib.crc32(name.split("_cruise_")[0].encode())
    base = 40 + 2 * (car % 15)
    layer = name.split("_cruise_")[1].split(".")[0]
    return {"lo": base, "med": base * 3 // 2 // 2 * 2, "hi": base * 2}[layer]


def _mix(*parts):
    """The parts played together (each a list of samples), as long as the longest."""
    n = max(len(p) for p in parts)
    return [sum(p[i] for p in parts if i < len(p)) for i in range(n)]


def _rest(seconds):
    return [0.0] * int(seconds * RATE)


def _ui_table(rng):
    """The menus' own sounds, each short and unlike the others, by the end of their name: each made
    when called."""
    return {
        "Accept": lambda: _notes([1047, 1568], 0.07, decay=0.05),
        "menu_back": lambda: _chirp(900, 600, 0.09, decay=0.06),
        "menu_button": lambda: _chirp(1200, 1500, 0.06, decay=0.03),
        "glow_flare": lambda: _bell([2637, 3136], 0.09, 0.06),
        "select_mission": lambda: _bell([1319, 1760], 0.12, 0.1),  # an event chosen on the map
        "map_enter": lambda: _mix(_chirp(300, 1100, 0.3, decay=0.2), [0.4 * v for v in _burst(rng, 0.3, 0.85, 0.1)]),
        "map_exit": lambda: _mix(_chirp(1100, 300, 0.3, decay=0.2), [0.4 * v for v in _burst(rng, 0.3, 0.85, 0.1)]),
        "map_zoom_in": lambda: _chirp(700, 1900, 0.16, decay=0.1),
        "map_zoom_out": lambda: _chirp(1900, 700, 0.16, decay=0.1),
        "map_pulse": lambda: [v * (0.6 + 0.4 * math.sin(2 * math.pi * 24 * i / RATE))
                              for i, v in enumerate(_chirp(440, 440, 0.25, decay=0.1))],
        "button_trans_in": lambda: _notes([880, 1175], 0.06, decay=0.04),
        "button_trans_out": lambda: _notes([1175, 880], 0.06, decay=0.04),
        "fade_in_window": lambda: _mix(_chirp(500, 800, 0.25, decay=0.15), [0.3 * v for v in _burst(rng, 0.25, 0.6, 0.12)]),
        "fade_out_window": lambda: _mix(_chirp(800, 500, 0.25, decay=0.15), [0.3 * v for v in _burst(rng, 0.25, 0.6, 0.06)]),
        "event_highlight": lambda: _bell([2093], 0.2, 0.08),
        "purchase_prefix": lambda: _coin(rng) + _rest(0.02),  # the till before the part's own sound
        "purchase_bodywork": lambda: _mix(_burst(rng, 0.3, 0.3, 0.05), _chirp(310, 290, 0.3, decay=0.08)),
        "purchase_accel": lambda: _mix(_chirp(140, 620, 0.4, decay=0.3), _chirp(280, 1240, 0.4, decay=0.2)),
        "purchase_nitro": lambda: _mix([0.5 * v for v in _burst(rng, 0.4, 0.1, 0.2)], _chirp(600, 1500, 0.4, decay=0.2)),
        "purchase_paint": lambda: [0.8 * v for v in _burst(rng, 0.35, 0.45, 0.25)],
        "purchase_vinyl": lambda: _chirp(1800, 3200, 0.12, decay=0.08) + _chirp(2400, 1200, 0.1, decay=0.05),
        "upgrade_mod_next": lambda: _chirp(1300, 1300, 0.05, decay=0.02),
        "mod_paint_down": lambda: _chirp(700, 560, 0.1, decay=0.06),
        "mod_paint_up": lambda: _chirp(560, 700, 0.1, decay=0.06),
        "mod_susheight_down": lambda: _mix(_chirp(260, 180, 0.22, decay=0.15), [0.3 * v for v in _burst(rng, 0.22, 0.2, 0.1)]),
        "mod_susheight_up": lambda: _mix(_chirp(180, 260, 0.22, decay=0.15), [0.3 * v for v in _burst(rng, 0.22, 0.2, 0.1)]),
    }


def _ui_key(name):
    """The key of the menus' sound with this file name, None for any other name."""
    return next((k for k in _ui_table(None) if name.endswith(k + ".wav")), None)


def _ui_sound(name, rng):
    """The menus' sound with this file name, None for any other name."""
    key = _ui_key(name)
    return _ui_table(rng)[key]() if key else None


def peak_level(name):
    """The peak level of the sound with this file name (see the module's description)."""
    if _ui_key(name) is not None:
        return MENU_PEAK
    if "_cruise_" in name or "skyline_idle" in name:
        return ENGINE_PEAK
    return RACE_PEAK


def samples_for(name):
    """The samples (-1.0..1.0) of the sound with this file name, at the peak level of its kind."""
    shaped = _shape(name)
    peak = max(abs(v) for v in shaped)
    scale = peak_level(name) / peak if peak > 0 else 0.0
    return [v * scale for v in shaped]


def _shape(name):
    """The sound with this file name, at whatever level its making gives it."""
    rng = random.Random(zlib.crc32(name.encode()))
    ui = _ui_sound(name, rng)
    if ui is not None:
        return ui
    if "_cruise_" in name:
        return _engine_loop(rng, _engine_pitch(name))
    if "siren" in name:
        if "loop" in name:
            return _sweep_loop(900, 300, 2 if "long" in name else 4)
        return _chirp(600, 1300, 0.6)
    if "loop" in name:  # nitro hiss, point counter
        if "nitro" in name:
            return [0.4 * v for v in _loop_noise(rng, 0.3)]
        if "count" in name:  # the style-point tally counting up
            return _tick_loop(9)
        return _sweep_loop(1200, 200, 8)
    if "car_horn" in name:  # the traffic's horns: a small car, a saloon and a lorry
        return _horn(GAME_HORNS[name[-5]], 0.5, rng)
    if "horn" in name:
        return _chord([392 + 20 * (zlib.crc32(name.encode()) % 5), 494], 0.4)
    if "collision" in name:
        return _impact(rng, name)
    if "heli" in name:
        return _rotor_loop(rng, 12 if "tail" in name else 6)
    if "tire" in name:
        return _tyre_loop(rng, name)
    if "slipstream" in name:
        return _wind(rng, SLIPSTREAM_SECONDS, 1.5)
    if "passing" in name:
        return _pass_by(rng, 0.9 if name.endswith("1.wav") else 0.7)
    if "chronoslip" in name:
        return _time_warp(rng, "begin" in name)
    if any(k in name for k in ("wind", "tunnel", "whoosh")):
        return _burst(rng, 0.6, 0.95 if "tunnel" in name or "wind" in name else 0.6, 0.3)
    if "skyline" in name:  # idle, shifts and turbo of the story car
        if "turbo" in name:
            return _chirp(800, 2400, 0.4)
        if "shift" in name:
            return _chirp(220, 140, 0.3) if "up" in name else _chirp(140, 220, 0.3)
        return _engine_loop(rng, 30)
    if "countdown" in name:  # played once for each light of the start
        return _beep(880, 0.22)
    if "race_win" in name:
        return _fanfare([523, 659, 784], 0.11, [523, 659, 784, 1047], 0.55)
    if "race_fail" in name:
        return _lament([392, 330], 0.16, 262, 0.6)
    if "style_points_in" in name:  # a message arrives on the HUD
        return _bell([1319, 1760], 0.16, 0.12)
    if "style_points_out" in name:
        return _bell([1175, 880], 0.12, 0.08)
    if "money" in name:  # a row of the tally counted into the total
        return _coin(rng)
    if "race_start" in name or "nitro_on" in name or "_in" in name or "enter" in name or "up" in name:
        return _chirp(500, 1500, 0.15, decay=0.1)
    if "nitro_off" in name or "_out" in name or "exit" in name or "down" in name or "back" in name:
        return _chirp(1500, 500, 0.15, decay=0.1)
    return _chirp(1000, 1400, 0.08, decay=0.05)  # clicks: buttons, accept, purchases


def _contents(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def write_sounds(folder):
    """Writes every sound effect of the name table into the folder, leaving files that are already
    as they would be written. Returns the names of the sounds."""
    os.makedirs(folder, exist_ok=True)
    written = []
    for row in names.SOUND_EFFECT_ROWS:
        name = names.NAMES[row]
        data = wav.encode(samples_for(name))
        path = os.path.join(folder, name)
        if _contents(path) != data:
            with open(path, "wb") as f:
                f.write(data)
        written.append(name)
    return written
