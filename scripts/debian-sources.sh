# Sourced by the scripts that build a library from Debian's source package.
#
# debian_compiler_version COMPILER
#   Prints the version of the Debian package COMPILER comes from ("gcc
#   --version" says only "12-posix" for MinGW's, so the package's version is
#   what tells compiler releases apart), or the compiler's own version where
#   no package owns it. The build scripts name their cache folders with it.
debian_compiler_version() {
  local package
  package=$(dpkg-query -S "$(readlink -f "$1")" 2>/dev/null | cut -d: -f1 | head -n1 || true)
  if [ -n "$package" ]; then
    dpkg-query -W -f='${Version}' "$package"
  else
    "$1" -dumpfullversion
  fi
}
#
# private_source_apt FOLDER NAME
#   Sets up a private apt configuration in FOLDER/apt: the machine's own "deb"
#   entries turned into "deb-src" ones, with package lists of their own, so a
#   source package can be downloaded without root and the machine's apt
#   configuration stays as it is. Fetches the source indexes and sets the array
#   `source_apt` to the options that make apt-get use them. NAME (the calling
#   script) goes before the warning when some index could not be fetched:
#   third-party repositories often publish no sources, and only Debian's own
#   index matters.
private_source_apt() {
  local folder=$1 name=$2 sources list
  mkdir -p "$folder/apt/lists/partial" "$folder/apt/cache/archives/partial" "$folder/apt/sources"
  for sources in /etc/apt/sources.list.d/*.sources; do
    if [ -f "$sources" ]; then
      awk -v RS= -v ORS='\n\n' '
        /(^|\n)Types:([^\n]* )?deb( |\n|$)/ { sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); print }
      ' "$sources" >"$folder/apt/sources/$(basename "$sources")"
    fi
  done
  for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    if [ -f "$list" ]; then
      sed -n 's/^deb \(.*\)$/deb-src \1/p' "$list" >"$folder/apt/sources/$(basename "$list")"
    fi
  done
  source_apt=(
    -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$folder/apt/sources"
    -o "Dir::State::Lists=$folder/apt/lists" -o "Dir::Cache=$folder/apt/cache"
    -o Debug::NoLocking=1
  )
  [ "$(id -u)" -eq 0 ] && source_apt+=(-o APT::Sandbox::User=root)
  apt-get "${source_apt[@]}" -qq update || echo "$name: some source indexes could not be fetched; trying Debian's anyway" >&2
}
