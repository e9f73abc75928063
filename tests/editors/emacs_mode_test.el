;;; emacs_mode_test.el --- quenthal-mode in batch  -*- lexical-binding: t; -*-
;; Opens a UTF-16LE source, checks the mode, its highlighting, that saving
;; keeps the bytes and the mark, and that eglot knows the server.
(require 'quenthal-mode)

(defvar quenthal-test-failures 0)
(defun quenthal-test (what ok)
  (unless ok
    (setq quenthal-test-failures (1+ quenthal-test-failures))
    (message "FAIL: %s" what)))

(defun quenthal-face-at (word &optional nth)
  (goto-char (point-min))
  (let ((case-fold-search nil))
    (dotimes (_ (or nth 1)) (search-forward word)))
  (let ((face (get-text-property (match-beginning 0) 'face)))
    (if (listp face) (car face) face)))

(let* ((source (car command-line-args-left))
       (copy (make-temp-file "quenthal-test" nil ".qnt"))
       (bytes (with-temp-buffer
                (set-buffer-multibyte nil)
                (insert-file-contents-literally source)
                (buffer-string))))
  (copy-file source copy t)
  (find-file copy)
  (quenthal-test "the mode" (eq major-mode 'quenthal-mode))
  (quenthal-test (format "the coding system %s" buffer-file-coding-system)
                 (string-prefix-p "utf-16le-with-signature" (symbol-name buffer-file-coding-system)))
  (quenthal-test "the text" (string-prefix-p "MAIN IS A FUNCTION" (buffer-string)))
  (font-lock-ensure)
  (quenthal-test "the function" (eq (quenthal-face-at "MAIN") 'font-lock-function-name-face))
  (quenthal-test "a keyword" (eq (quenthal-face-at "STATEMENT") 'font-lock-keyword-face))
  (quenthal-test "a label" (eq (quenthal-face-at "HELLO") 'font-lock-variable-name-face))
  (quenthal-test "a text" (eq (quenthal-face-at "Hello, world!") 'font-lock-string-face))
  (quenthal-test "a number" (eq (quenthal-face-at "10") 'font-lock-constant-face))
  ;; Saved unchanged, the file keeps its bytes; edited, the mark stays.
  (set-buffer-modified-p t)
  (save-buffer)
  (quenthal-test "the bytes saved back"
                 (equal bytes (with-temp-buffer
                                (set-buffer-multibyte nil)
                                (insert-file-contents-literally copy)
                                (buffer-string))))
  (goto-char (point-max))
  (insert "THE STATEMENT THAT RETURNS 1 IS LABELED MORE.\n")
  (save-buffer)
  (let ((saved (with-temp-buffer
                 (set-buffer-multibyte nil)
                 (insert-file-contents-literally copy)
                 (buffer-string))))
    (quenthal-test "the mark" (string-prefix-p "\xff\xfe" saved))
    (quenthal-test "the text saved as UTF-16LE"
                   (string-suffix-p (encode-coding-string "MORE.\n" 'utf-16le) saved)))
  (kill-buffer)
  (delete-file copy)
  ;; A new file is written with the mark too.
  (let ((fresh (concat (make-temp-name (expand-file-name "quenthal-new" temporary-file-directory)) ".qnt")))
    (find-file fresh)
    (insert "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n")
    (save-buffer)
    (kill-buffer)
    (quenthal-test "a new file's mark"
                   (string-prefix-p "\xff\xfe" (with-temp-buffer
                                                (set-buffer-multibyte nil)
                                                (insert-file-contents-literally fresh)
                                                (buffer-string))))
    (delete-file fresh)))

(if (not (require 'eglot nil t))
    (message "eglot is not installed: its registration is not checked")
  (let ((entry (assoc 'quenthal-mode eglot-server-programs)))
    (quenthal-test "the eglot entry" entry)
    (quenthal-test "the server's command"
                   (equal (and entry (funcall (cdr entry) nil)) quenthal-server-command))))

(kill-emacs (if (zerop quenthal-test-failures) 0 1))
