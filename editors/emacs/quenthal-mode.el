;;; quenthal-mode.el --- Major mode for QUENTHAL sources  -*- lexical-binding: t; -*-

;; Version: 0.1.0
;; Keywords: languages
;; Package-Requires: ((emacs "26.1"))

;;; Commentary:

;; Highlighting for QUENTHAL sources (.qnt), which are read and written as
;; UTF-16LE with the byte-order mark kept, and the language server
;; quenthal-lsp registered with eglot (M-x eglot in a .qnt buffer).
;;
;;   (add-to-list 'load-path "/path/to/quenthal/editors/emacs")
;;   (require 'quenthal-mode)
;;
;; Installed, the file lies in site-lisp and the require alone does it.

;;; Code:

(defgroup quenthal nil
  "QUENTHAL sources."
  :group 'languages
  :prefix "quenthal-")

(defcustom quenthal-server-command '("quenthal-lsp")
  "The language server and its arguments, as eglot starts it."
  :type '(repeat string)
  :group 'quenthal)

(defconst quenthal-keywords
  '("A" "ANYTHING" "AS" "CALLING" "CHAR" "COMING" "FROM" "FUNCTION" "GOING"
    "IGNORE" "IGNORED" "IMPLEMENTS" "IS" "IT" "LABELED" "LOCAL" "NO" "NOT"
    "NOTHING" "OF" "PARAMETER" "PARAMETERS" "READING" "RETURNS" "SAYING"
    "STATEMENT" "STATING" "THAT" "THE" "TO" "USES" "VARIABLE" "VARIABLES")
  "The words of the language.")

(defconst quenthal-font-lock-keywords
  `(;; NAME IS A FUNCTION: the function it declares.
    ("^[ \t]*\\([A-Za-z][A-Za-z0-9]*\\)[ \t\n]+IS[ \t\n]+A[ \t\n]+FUNCTION\\>"
     1 font-lock-function-name-face)
    ;; The labels that statements bear and the functions implement.
    ("\\<\\(?:LABELED\\|IMPLEMENTS\\)[ \t\n]+\\([A-Za-z][A-Za-z0-9]*\\)"
     1 font-lock-variable-name-face)
    ("\\<CALLING[ \t\n]+\\([A-Za-z][A-Za-z0-9]*\\)" 1 font-lock-function-name-face)
    (,(concat "\\<" (regexp-opt quenthal-keywords t) "\\>") 1 font-lock-keyword-face)
    ("\\<[0-9]+\\>" . font-lock-constant-face)
    ("[-+*/%<>=!]+" . font-lock-builtin-face))
  "What `quenthal-mode' highlights.")

(defvar quenthal-mode-syntax-table
  (let ((table (make-syntax-table)))
    (modify-syntax-entry ?\" "\"" table)
    (modify-syntax-entry ?. "." table)
    (modify-syntax-entry ?, "." table)
    (modify-syntax-entry ?\\ "." table)
    table)
  "Syntax table of `quenthal-mode': texts in double quotes, no escapes.")

;; The compiler reads UTF-16LE with its mark: a source is decoded so and
;; written back so, mark and line ends as they were.
;;;###autoload
(add-to-list 'auto-coding-alist '("\\.qnt\\'" . utf-16le-with-signature))

;;;###autoload
(define-derived-mode quenthal-mode prog-mode "QUENTHAL"
  "Major mode for QUENTHAL sources."
  :syntax-table quenthal-mode-syntax-table
  (setq-local font-lock-defaults '(quenthal-font-lock-keywords))
  (setq-local comment-start "")
  ;; A new file gets the mark too, with line feeds.
  (unless (and buffer-file-name (file-exists-p buffer-file-name))
    (setq buffer-file-coding-system 'utf-16le-with-signature-unix)))

;;;###autoload
(add-to-list 'auto-mode-alist '("\\.qnt\\'" . quenthal-mode))

(with-eval-after-load 'eglot
  (defvar eglot-server-programs)
  (add-to-list 'eglot-server-programs
               `(quenthal-mode . ,(lambda (&rest _) quenthal-server-command))))

(provide 'quenthal-mode)
;;; quenthal-mode.el ends here
