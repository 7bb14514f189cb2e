#!/usr/bin/env bash
# Fetches the public inputs of the face cascade trainer into a cache folder (never
# installed, never committed):
#   positives: trainingfaces_24-24.vec, the 24 x 24 faces of OpenCV's sample data (BSD-3),
#     taken from the `opencv` source package through a private apt configuration whose
#     source entries are derived from the machine's own Debian entries; only that one file
#     is extracted from the source tarball;
#   negatives: face-free wallpapers and textures from Debian packages that the benchmark
#     frames do not come from (ukui-wallpapers, plasma-workspace-wallpapers,
#     mypaint-data-extras, lomiri-wallpapers and its 16.04 and 20.04 sets) and GIMP's
#     patterns of man-made and natural textures (gimp-data, gimp-data-extras), unpacked
#     without installing them. Each picture was looked at: those with a face, a figure or
#     a creature are left out (ukui's firstgeneration and the-mouse, Plasma's Autumn and
#     FlyingKonqui, Lomiri's Dragonfly, free, friends, sunset and Kleiber, GIMP's coins
#     and money, whose coins and notes carry portraits).
# Every file is checked against its SHA-256 in tools/face_cascades/training.sha256; when
# all are present and intact nothing is fetched.
#
#   scripts/fetch-training-data.sh            into build-training/ of the source tree
#   VIGILUX_TRAINING_DIR=dir scripts/fetch-training-data.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
manifest="$root/tools/face_cascades/training.sha256"
cache="${VIGILUX_TRAINING_DIR:-$root/build-training}"
mkdir -p "$cache"
cache="$(cd "$cache" && pwd)"

intact() { (cd "$cache" && sha256sum --quiet --check --status "$manifest") 2> /dev/null; }
intact && exit 0

work="$(mktemp -d "$cache/.fetch.XXXXXX")"
trap 'rm -rf "$work"' EXIT

opencv_version=4.6.0+dfsg-12

# A private apt configuration: its own lists, cache and source entries, so that the
# machine's apt state is neither read for sources nor changed. The entries are the
# machine's Debian archive entries (deb822 files and one-line lists) turned into deb-src
# entries of the same archive, suites and components.
private_apt() {
  local apt="$work/apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
  : > "$apt/sources.list"
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$file" ]] || continue
    # Stanzas signed by the Debian archive keyring, with Types set to deb-src.
    awk -v RS= -v ORS='\n\n' '/Signed-By: *\/usr\/share\/keyrings\/debian-archive-keyring.gpg/ {
        sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$file" >> "$apt/sources.list.d/debian-src.sources"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f "$file" ]] || continue
    grep -E '^deb[[:space:]].*debian' "$file" | sed -E 's/^deb[[:space:]]/deb-src /' >> "$apt/sources.list" || true
  done
  if [[ ! -s "$apt/sources.list" && ! -s "$apt/sources.list.d/debian-src.sources" ]]; then
    echo "fetch-training-data: no Debian archive entry in /etc/apt to derive source entries from" >&2
    exit 1
  fi
  cat > "$apt/apt.conf" << EOF
Dir::State::Lists "$apt/lists";
Dir::Cache "$apt/cache";
Dir::Cache::pkgcache "";
Dir::Cache::srcpkgcache "";
Dir::Etc::SourceList "$apt/sources.list";
Dir::Etc::SourceParts "$apt/sources.list.d";
EOF
  echo "$apt/apt.conf"
}

fetch_positives() {
  mkdir -p "$cache/positives" "$work/opencv"
  local conf
  conf="$(private_apt)"
  echo "Fetching the source lists of the Debian archive (private apt configuration)"
  APT_CONFIG="$conf" apt-get update -qq
  echo "Fetching the opencv $opencv_version source tarball"
  # apt-get checks the tarball against the signed source index.
  (cd "$work/opencv" && APT_CONFIG="$conf" apt-get source -qq --download-only "opencv=$opencv_version")
  local tarball
  tarball="$(ls "$work"/opencv/opencv_*.orig.tar.* | head -n 1)"
  tar -xf "$tarball" -C "$work/opencv" --wildcards --no-anchored 'data/vec_files/trainingfaces_24-24.vec'
  find "$work/opencv" -name trainingfaces_24-24.vec -exec cp -f {} "$cache/positives/" \;
}

# The .deb of a package, fetched without installing it, unpacked, and the given folders
# copied into a folder of the cache.
fetch_negatives() {
  local package="$1" folder="$2"
  shift 2
  local dir="$work/$folder"
  mkdir -p "$dir/unpacked" "$cache/negatives/$folder"
  echo "Fetching $package"
  if ! (cd "$dir" && apt-get download -qq "$package" 2> /dev/null); then
    apt-get update -qq
    (cd "$dir" && apt-get download -qq "$package")
  fi
  dpkg-deb -x "$dir"/*.deb "$dir/unpacked"
  local path
  for path in "$@"; do
    if [[ "$path" == */ ]]; then
      cp -rf "$dir/unpacked/$path." "$cache/negatives/$folder/"
    elif [[ "$path" == */contents/images/* ]]; then
      # Plasma names each wallpaper's pictures by their size: kept under the wallpaper's.
      local wallpaper="${path%/contents/images/*}"
      cp -f "$dir/unpacked/$path" "$cache/negatives/$folder/${wallpaper##*/}.${path##*.}"
    else
      cp -f "$dir/unpacked/$path" "$cache/negatives/$folder/"
    fi
  done
}

needs_fetch() { ! (cd "$cache" && grep " $1/" "$manifest" | sha256sum --quiet --check --status) 2> /dev/null; }

needs_fetch positives && fetch_positives
ukui=usr/share/backgrounds
needs_fetch negatives/ukui && fetch_negatives ukui-wallpapers=20.04.3-1.1 ukui \
  "$ukui"/{2004default.jpg,calla.png,city.png,desert.png,fluent-color.png,focal-ubuntukylin.png} \
  "$ukui"/{goldfish.png,rhythm.jpg,rollpaper.png,string.jpg}
# Plasma: the largest picture of each wallpaper.
plasma=usr/share/wallpapers
needs_fetch negatives/plasma && fetch_negatives plasma-workspace-wallpapers=4:5.27.5-2 plasma \
  "$plasma"/{Altai,Kay,MilkyWay,Patak,IceCold}/contents/images/5120x2880.png \
  "$plasma"/{Flow,Honeywave,SafeLanding,Shell,Volna}/contents/images/5120x2880.jpg \
  "$plasma"/{Canopee,Cascade,Cluster,Kokkini,Opal}/contents/images/3840x2160.png \
  "$plasma"/{BytheWater,ColdRipple,ColorfulCups,DarkestHour,EveningGlow,FallenLeaf}/contents/images/2560x1600.jpg \
  "$plasma"/{Grey,Kite,OneStandsOut,Path,summer_1am}/contents/images/2560x1600.jpg \
  "$plasma"/Elarun/contents/images/2560x1600.png "$plasma"/PastelHills/contents/images/3200x2000.jpg
needs_fetch negatives/mypaint && fetch_negatives mypaint-data-extras=2.0.1-9 mypaint usr/share/mypaint/backgrounds/
# Lomiri's photographs and abstracts, as far as they show no creature or figure.
lomiri=usr/share/backgrounds
needs_fetch negatives/lomiri && fetch_negatives lomiri-wallpapers=20.04.0-2 lomiri "$lomiri"/warty-final-ubuntu.png
needs_fetch negatives/lomiri16 && fetch_negatives lomiri-wallpapers-16.04=20.04.0-2 lomiri16 \
  "$lomiri"/{Bridge_by_Sander_Klootwijk,Picture_0B_by_freespace,Picture_1A_by_freespace,Wine_by_Jakkub_Mede}.jpg \
  "$lomiri"/{aitzgorri_by_Aitzol_Berasategi,analogpattern_by_Peter_Nerlich,greentock_by_Peter_Nerlich}.jpg \
  "$lomiri"/{life_by_Aitzol_Berasategi,picosdeeuropa_by_Aitzol_Berasategi,seeding_by_Clements_Engelhardt}.jpg \
  "$lomiri"/umang_by_Abhishek_Mudgal.jpg
needs_fetch negatives/lomiri20 && fetch_negatives lomiri-wallpapers-20.04=20.04.0-2 lomiri20 \
  "$lomiri"/{Fossa_by_Jasper_Roks,Infinite-Sea_by_Aury88,Painting-Colors_by__herobrine7gamer}.jpg
# GIMP's patterns. Not pinned to a version: gimp-data moves with security updates, which
# leave its patterns as they are (the manifest checks them).
patterns=usr/share/gimp/2.0/patterns/
needs_fetch negatives/gimp && fetch_negatives gimp-data gimp "$patterns"
if needs_fetch negatives/gimpextras; then
  fetch_negatives gimp-data-extras=1:2.0.2-1.1 gimpextras "$patterns"
  rm -f "$cache/negatives/gimpextras/"{coins,money}.pat
fi

if ! (cd "$cache" && sha256sum --quiet --check "$manifest"); then
  echo "fetch-training-data: the files above do not match their SHA-256 in $manifest" >&2
  exit 1
fi
echo "Training data in $cache"
