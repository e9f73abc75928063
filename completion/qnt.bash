# Bash completion for qnt.
_qnt() {
  local cur prev command
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  if [ "$COMP_CWORD" -eq 1 ]; then
    mapfile -t COMPREPLY < <(compgen -W "run build debug check convert graph new version help --help --version" -- "$cur")
    return
  fi
  command=${COMP_WORDS[1]}
  case $prev in
    --format) mapfile -t COMPREPLY < <(compgen -W "text json sarif" -- "$cur"); return ;;
    --to) mapfile -t COMPREPLY < <(compgen -W "utf16 utf8" -- "$cur"); return ;;
    -o) mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
  esac
  case $command in
    help) [ "$COMP_CWORD" -eq 2 ] && mapfile -t COMPREPLY < <(compgen -W "run build debug check convert graph new version" -- "$cur") ;;
    run|debug)
      # Past the source, the words are the program's (gdb's for debug); run's
      # options come before it.
      local i=2 source=
      while [ "$i" -lt "$COMP_CWORD" ]; do
        case ${COMP_WORDS[i]} in
          --trace) ;;
          --trace-limit) i=$((i + 1)) ;;
          --) [ "$i" -lt $((COMP_CWORD - 1)) ] && source=${COMP_WORDS[i + 1]}; break ;;
          *) source=${COMP_WORDS[i]}; break ;;
        esac
        i=$((i + 1))
      done
      if [ -n "$source" ]; then
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      elif [ "$command" = run ] && [ -z "$source" ] && [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "--trace --trace-limit --help" -- "$cur")
      else
        mapfile -t COMPREPLY < <(compgen -f -X '!*.qnt' -- "$cur"; compgen -d -- "$cur")
      fi ;;
    build|check)
      if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$([ "$command" = build ] && echo -o || echo --format) --help" -- "$cur")
      else
        mapfile -t COMPREPLY < <(compgen -f -X '!*.qnt' -- "$cur"; compgen -d -- "$cur")
      fi ;;
    convert)
      if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "--to -o --in-place --help" -- "$cur")
      else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      fi ;;
    graph)
      if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "--dot --svg --function --help" -- "$cur")
      elif [ "$prev" != --function ]; then
        mapfile -t COMPREPLY < <(compgen -f -X '!*.qnt' -- "$cur"; compgen -d -- "$cur")
      fi ;;
    new|version) [[ $cur == -* ]] && mapfile -t COMPREPLY < <(compgen -W "--help" -- "$cur") ;;
  esac
}
complete -o filenames -F _qnt qnt
