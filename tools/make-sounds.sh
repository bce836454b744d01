#!/bin/bash
# Synthesises every sound effect and music track the program plays, with sox
# alone: tones, sweeps, plucks and noise bursts shaped by filters, tremolo and
# fades. Nothing is sampled or copied; running it again gives the same bytes
# (sox -R seeds its noise and dither).
#
#   make-sounds.sh SFX_FOLDER MUSIC_FOLDER
#
# Effects: 16-bit mono WAVE at 22050 Hz, most under half a second. The five
# looping effects (turbo, shield, sensor, repair, cloak) have no fades, so
# they loop without a click. Music: mono Ogg Vorbis, "menu.ogg" (a steady
# chord that loops), "credits.ogg" and two game tracks.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 SFX_FOLDER MUSIC_FOLDER" >&2
    exit 2
fi
sfx=$1
music=$2
mkdir -p "$sfx" "$music"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rate=22050

# effect NAME LENGTH SYNTH [EFFECTS]: a one-shot with a short attack and a
# fade over its last 40 %, normalised to -3 dB. The synthesised signal starts
# 12 dB down, so that filters have room before the normalisation.
effect() {
    local name=$1 length=$2 synth=$3 effects=${4:-}
    # shellcheck disable=SC2086 # the generator and effect words split on purpose
    sox -R -n -r $rate -b 16 -c 1 "$work/$name.wav" synth "$length" $synth gain -12 $effects \
        fade q 0.004 "$length" "$(awk -v l="$length" 'BEGIN { print l * 0.4 }')" norm -3
    mv "$work/$name.wav" "$sfx/$name.wav"
}

# loop NAME LENGTH SYNTH [EFFECTS]: steady from first to last sample.
loop() {
    local name=$1 length=$2 synth=$3 effects=${4:-}
    # shellcheck disable=SC2086
    sox -R -n -r $rate -b 16 -c 1 "$work/$name.wav" synth "$length" $synth gain -12 $effects norm -6
    mv "$work/$name.wav" "$sfx/$name.wav"
}

# Weapons and their impacts.
effect phaser 0.18 "square 1400:300" "lowpass 3000"
effect phaser_impact 0.12 "pinknoise sine mix 900" "highpass 600"
effect tink 0.08 "pluck 2500"
effect bounce 0.2 "triangle 600:900"
effect bounce_impact 0.1 "pluck 400"
effect triple 0.15 "sawtooth 1800:600" "lowpass 4000"
effect triple_impact 0.1 "pinknoise" "bandpass 2000 400"
effect turret 0.16 "square 900:450"
effect turret_impact 0.1 "brownnoise" "lowpass 1200"
effect grenade 0.35 "sine 300:80"
effect seeker_fire 0.3 "sawtooth 500:2500" "lowpass 5000"

# Mines, spy bugs, bursts.
effect mine_deploy 0.2 "triangle 200-400"
effect mine_arm 0.25 "square 1200" "tremolo 16 90"
effect mine_explode 0.9 "brownnoise" "lowpass 1200"
effect spybug_deploy 0.2 "sine 1500-2500"
effect spybug_explode 0.6 "pinknoise" "lowpass 2000"

# Asteroids: the three sizes, and the single one of the classic set.
effect asteroid_explode_small 0.4 "brownnoise" "highpass 300"
effect asteroid_explode_medium 0.6 "brownnoise" "lowpass 900"
effect asteroid_explode_large 0.9 "brownnoise" "lowpass 500"
effect asteroid_explode 0.7 "whitenoise" "lowpass 700"

# Ships.
effect ship_explode 1.0 "brownnoise sine mix 90:40" "lowpass 1500"
effect ship_heal 0.5 "sine 400:1200" "tremolo 10 60"
effect ship_hit 0.15 "square 200:100 pinknoise mix" "lowpass 2500"
effect bounce_wall 0.08 "pluck 800"
effect bounce_obj 0.1 "pluck 300"
effect bounce_shield 0.15 "sine 2000:1000"
loop ship_turbo 0.6 "pinknoise" "bandpass 300 200"
loop ship_shield 0.5 "sine 120" "tremolo 8 40"
loop ship_sensor 0.5 "sine 1800" "tremolo 4 80"
loop ship_repair 0.5 "triangle 300" "tremolo 12 70"
loop ship_cloak 0.6 "whitenoise" "highpass 4000"

# Flags.
effect flag_capture 0.7 "sine 440-880" "tremolo 6 50"
effect flag_drop 0.4 "triangle 600:200"
effect flag_return 0.5 "sine 300-900" "tremolo 9 40"
effect flag_snatch 0.25 "sawtooth 300-1200" "lowpass 3000"

# Teleporters, speed zones, force fields.
effect teleport_in 0.6 "sine 200:2000" "tremolo 20 30"
effect teleport_out 0.6 "sine 2000:200" "tremolo 20 30"
effect teleport_explode 0.8 "pinknoise sine mix 100" "lowpass 1800"
effect gofast 0.5 "sawtooth 150:1500" "lowpass 4000"
effect forcefield_up 0.3 "square 100-300" "lowpass 1200"
effect forcefield_down 0.3 "square 300-100" "lowpass 1200"

# Cores.
effect core_heartbeat 0.3 "sine 60"
effect core_explode 1.2 "brownnoise" "lowpass 400"
effect core_panel_explode 0.5 "whitenoise" "bandpass 1500 600"

# Players, chat and the interface.
effect player_joined 0.5 "sine 523-1046"
effect player_left 0.5 "sine 1046-523"
effect boop 0.1 "sine 700"
effect comm_up 0.12 "sine 600-1200"
effect comm_down 0.12 "sine 1200-600"
effect achievement_earned 0.8 "sine 784-1568" "tremolo 10 50"

# note NAME LENGTH FREQUENCY...: one chord of a track, mixed down to mono,
# with a short fade at both ends so consecutive notes do not click.
note() {
    local name=$1 length=$2
    shift 2
    local voices=()
    for frequency in "$@"; do voices+=(sine "$frequency"); done
    sox -R -n -r $rate -b 16 -c $# "$work/$name-voices.wav" synth "$length" "${voices[@]}"
    sox -R "$work/$name-voices.wav" -c 1 "$work/$name.wav" fade t 0.02 "$length" 0.05 norm -6
}

# track NAME LENGTH CHORD...: the chords (frequencies joined by "+") in turn,
# each LENGTH seconds, as one Ogg Vorbis file.
track() {
    local name=$1 length=$2
    shift 2
    local parts=() i=0
    for chord in "$@"; do
        note "$name-$i" "$length" ${chord//+/ }
        parts+=("$work/$name-$i.wav")
        i=$((i + 1))
    done
    sox -R "${parts[@]}" -C 0 "$work/$name.ogg"
    mv "$work/$name.ogg" "$music/$name.ogg"
}

# The menu chord holds still, so any fade is plain to hear; each tone fits a
# whole number of cycles into the 8 s, so the loop has no seam.
sox -R -n -r $rate -b 16 -c 3 "$work/menu-voices.wav" synth 8 sine 220 sine 277.125 sine 329.625
sox -R "$work/menu-voices.wav" -c 1 -C 0 "$work/menu.ogg" norm -6
mv "$work/menu.ogg" "$music/menu.ogg"

track credits 1.0 262+330+392 349+440+523 392+494+587 262+330+392 220+262+330 175+220+262 196+247+294 262+330+392
track vantrel_theme 0.75 147+220 165+247 175+262 196+294 220+330 196+294 175+262 165+247 \
    147+220 131+196 147+220 165+247 175+262 165+247 147+220 147+220
track deep_space 1.5 110+165+220 98+147+196 87+131+175 98+147+196 110+165+220 123+185+247 131+196+262 110+165+220
